/*
 * A C host as a host developer writes one, built with AddressSanitizer and
 * run with its default options: it loads the plugin with dlopen, creates
 * devices from the threads of a pool and calls into them at once, takes
 * everything down, unloads the plugin and returns from main while the pool's
 * threads wait for more work, as a pool's threads do. The sanitizer's leak
 * check then runs at exit over every thread still alive, the memory the
 * plugin and its platform libraries keep for each of them included.
 *
 *   sanitized_host PLUGIN SCREEN_ADDRESS SILENT_ADDRESS
 *
 * A screen listens on SCREEN_ADDRESS:10000; nothing listens on
 * SILENT_ADDRESS:10000. Exit status: 0 every call answered as it should;
 * 1 otherwise (each failure is printed); 2 bad arguments.
 */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "dev/DEV_Types.h"
#include "vxplug/vxplugin.h"

enum { kWorkers = 6, kRounds = 3 };

static char document[] =
    "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"trt8\",\"contents\":["
    "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"HELLO\"}],"
    "\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16},"
    "\"showConfig\":{\"showMode\":1},"
    "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":64,\"regionHeight\":16}}}]}}";

static vxplugin_export_interface_t* plugin;
static const char* screenAddress;
static const char* silentAddress;
/* A device every worker calls at the same time as its own. */
static VxpluginHandle shared;

static pthread_mutex_t failureLock = PTHREAD_MUTEX_INITIALIZER;
static int failures;
static int closedNotices;

/* The pool: workers that have done their work, and a signal for new work
 * that never comes. */
static pthread_mutex_t poolLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t poolChanged = PTHREAD_COND_INITIALIZER;
static int idleWorkers;

static void fail(const char* call, long result) {
    pthread_mutex_lock(&failureLock);
    ++failures;
    pthread_mutex_unlock(&failureLock);
    fprintf(stderr, "sanitized_host: %s returned %ld\n", call, result);
}

static void expect(const char* call, long result, long wanted) {
    if (result != wanted) fail(call, result);
}

static void pause_ms(long ms) {
    struct timespec t;
    t.tv_sec = ms / 1000;
    t.tv_nsec = (ms % 1000) * 1000000L;
    nanosleep(&t, NULL);
}

static const void* query(VxpluginHandle device, const char* key) {
    VxpluginHandle table = NULL;
    int32_t r = plugin->QueryInterface(device, key, &table);
    if (r != 0 || table == NULL) {
        fail(key, r);
        return NULL;
    }
    return table;
}

/* The connection-status callback; on a closed connection it asks the plugin
 * about the same device, from inside the call that closed it. */
static void on_conn_status(DEV_HANDLE device, DEV_INT status, DEV_CHAR* info, void* user) {
    const DEV_CONNECT_INTF* connect = user;
    DEV_INT state = -1;
    char text[DEV_STATUS_INFO_SIZE] = "";
    (void)info;
    if (status != DEV_CONN_CLOSED) return;
    pthread_mutex_lock(&failureLock);
    ++closedNotices;
    pthread_mutex_unlock(&failureLock);
    expect("GetConnectStatus inside the callback", connect->GetConnectStatus(device, &state, text), 0);
}

/* Status and a document for a device, as a host's polling thread asks. */
static void poll_device(VxpluginHandle device) {
    const DEV_CONFIG_INTF* config = query(device, DEV_IKEY_CONFIG);
    const DEV_STATUS_INTF* status = query(device, DEV_IKEY_STATUS);
    char physicalId[] = "";
    char reply[DEV_STATUS_INFO_SIZE] = "";
    DEV_INT value = 0;
    if (config == NULL || status == NULL) return;
    expect("SetRemoteConfig", config->SetRemoteConfig(device, physicalId, document, (DEV_UINT)strlen(document)), 0);
    expect("GetStatus", status->GetStatus(device, physicalId, 0, &value, reply), 0);
}

/* Waits for work as a pool's thread does, until the process ends. */
static void wait_for_work(void) {
    pthread_mutex_lock(&poolLock);
    ++idleWorkers;
    pthread_cond_broadcast(&poolChanged);
    for (;;) pthread_cond_wait(&poolChanged, &poolLock);
}

/* One worker: a device of its own, created, connected to the screen or to the
 * silent address by turns, polled, disconnected and destroyed on this thread;
 * the shared device polled in between. Then it waits for more work. */
static void* work(void* arg) {
    int index = *(const int*)arg;
    int round;
    for (round = 0; round < kRounds; ++round) {
        VxpluginHandle device = NULL;
        const DEV_CONNECT_INTF* connect;
        char url[64];
        int32_t r = plugin->CreateInstance(&device);
        if (r != 0 || device == NULL) {
            fail("CreateInstance", r);
            break;
        }
        connect = query(device, DEV_IKEY_CONNECT);
        if (connect != NULL) {
            const char* address = (index + round) % 2 == 0 ? screenAddress : silentAddress;
            snprintf(url, sizeof url, "CONNECT=TCP/IP;Target=%s;Port=10000;", address);
            expect("SetConnStatusCallBack", connect->SetConnStatusCallBack(device, on_conn_status, (void*)connect), 0);
            expect("Connect", connect->Connect(device, url), 0);
            poll_device(device);
            poll_device(shared);
            pause_ms(20);
            poll_device(device);
            expect("DisConnect", connect->DisConnect(device), 0);
        }
        expect("DestroyInstance", plugin->DestroyInstance(device), 0);
    }
    wait_for_work();
    return NULL;
}

int main(int argc, char** argv) {
    void* library;
    Vxplugin_GetPluginInterface entry;
    pthread_t workers[kWorkers];
    int indexes[kWorkers];
    int started = 0;
    int i;
    int32_t r;

    if (argc != 4) {
        fprintf(stderr, "usage: sanitized_host PLUGIN SCREEN_ADDRESS SILENT_ADDRESS\n");
        return 2;
    }
    screenAddress = argv[2];
    silentAddress = argv[3];

    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "sanitized_host: %s\n", dlerror());
        return 1;
    }
    *(void**)(&entry) = dlsym(library, VXPLUGIN_ENTRY_SYMBOL);
    plugin = entry != NULL ? entry() : NULL;
    if (plugin == NULL) {
        fprintf(stderr, "sanitized_host: %s gives no entry table\n", argv[1]);
        dlclose(library);
        return 1;
    }
    r = plugin->Init();
    if (r != 0) {
        fail("Init", r);
        dlclose(library);
        return 1;
    }
    r = plugin->CreateInstance(&shared);
    if (r != 0 || shared == NULL) {
        fail("CreateInstance", r);
    } else {
        poll_device(shared);
        for (i = 0; i < kWorkers; ++i) {
            indexes[i] = i;
            if (pthread_create(&workers[i], NULL, work, &indexes[i]) != 0) {
                fail("pthread_create", i);
                break;
            }
            ++started;
        }
        pthread_mutex_lock(&poolLock);
        while (idleWorkers < started) pthread_cond_wait(&poolChanged, &poolLock);
        pthread_mutex_unlock(&poolLock);
        expect("DestroyInstance", plugin->DestroyInstance(shared), 0);
    }
    expect("Uninit", plugin->Uninit(), 0);
    dlclose(library);
    /* The workers are idle: what they counted is all there is. */
    if (closedNotices == 0) fail("no CONN_CLOSED notice; count", closedNotices);
    printf("sanitized_host: %d workers, %d rounds each, %d closed notices, %d failures; the workers wait on\n", started,
           kRounds, closedNotices, failures);
    return failures == 0 ? 0 : 1;
}
