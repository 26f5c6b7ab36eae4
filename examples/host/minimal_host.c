/*
 * A minimal host of the LED screen plugin, in C: it loads the plugin, creates
 * one device, hands it one display document, asks whether the screen accepts
 * connections and takes everything down again, checking every result.
 *
 *   minimal_host ADDRESS        (the screen's IPv4 address; frames go to port 10000)
 *
 * Build against the installed headers (docs/hosting.md):
 *
 *   cc -std=c99 -Wall -Wextra $(pkg-config --cflags ledscreen) \
 *      -DLEDSCREEN_PLUGIN="\"$(pkg-config --variable=plugin ledscreen)\"" \
 *      minimal_host.c -o minimal_host $(pkg-config --libs ledscreen)
 *
 * Exit status: 0 the document was queued and the screen accepts connections;
 * 1 the plugin could not be loaded or a call failed; 2 bad arguments; 3 the
 * screen does not accept connections, so the document was not shown.
 */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "dev/DEV_Types.h"
#include "vxplug/vxplugin.h"

#ifndef LEDSCREEN_PLUGIN
#error \
    "define LEDSCREEN_PLUGIN as the plugin's path: -DLEDSCREEN_PLUGIN=\"\\\"$(pkg-config --variable=plugin ledscreen)\\\"\""
#endif

/* One line of text on a 64 x 16 screen that speaks V6 ("trt8"). The
 * parameter is a DEV_STR (char *) made const, so a writable array is passed;
 * the plugin only reads it. */
static char document[] =
    "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"trt8\",\"contents\":["
    "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"HELLO\"}],"
    "\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16},"
    "\"showConfig\":{\"showMode\":1},"
    "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":64,\"regionHeight\":16}}}]}}";

/* Prints a failed call and gives the exit status for it. */
static int failed(const char* call, long result) {
    fprintf(stderr, "minimal_host: %s returned %ld (0x%08lx)\n", call, result, (unsigned long)result & 0xffffffffUL);
    return 1;
}

/* The operation table registered under key, or NULL. */
static const void* query(vxplugin_export_interface_t* plugin, VxpluginHandle device, const char* key) {
    VxpluginHandle table = NULL;
    int32_t r = plugin->QueryInterface(device, key, &table);
    if (r != 0 || table == NULL) {
        fprintf(stderr, "minimal_host: QueryInterface(\"%s\") returned %ld\n", key, (long)r);
        return NULL;
    }
    return table;
}

/* Connects, hands over the document, probes the screen and disconnects. */
static int drive(vxplugin_export_interface_t* plugin, VxpluginHandle device, const char* address) {
    const DEV_CONNECT_INTF* connect = query(plugin, device, DEV_IKEY_CONNECT);
    const DEV_CONFIG_INTF* config = query(plugin, device, DEV_IKEY_CONFIG);
    const DEV_STATUS_INTF* status = query(plugin, device, DEV_IKEY_STATUS);
    char url[64];
    char physicalId[] = "";
    char reply[DEV_STATUS_INFO_SIZE] = "";
    DEV_INT value = 0;
    DEV_INT r;
    int reachable;

    if (connect == NULL || config == NULL || status == NULL) return 1;

    /* Queued before Connect, the document is sent as soon as the device's
     * thread starts. 0 means queued, not shown: the thread sends it later, and
     * only the plugin's log says whether the screen took it. -1 is a rejected
     * document. */
    r = config->SetRemoteConfig(device, physicalId, document, (DEV_UINT)strlen(document));
    if (r != 0) return failed("SetRemoteConfig", r);
    printf("SetRemoteConfig: 0 means queued, not shown: the device's thread sends the document after Connect\n");

    /* Connect records the address and starts the thread; it opens nothing. */
    if (snprintf(url, sizeof url, "CONNECT=TCP/IP;Target=%s;Port=10000;", address) >= (int)sizeof url) {
        fprintf(stderr, "minimal_host: address too long: %s\n", address);
        return 2;
    }
    r = connect->Connect(device, url);
    if (r != 0) return failed("Connect", r);
    printf("Connect: 0, %s\n", url);

    sleep(1); /* time for the thread's exchange with the screen */

    /* The status query's result is 0 whether or not the screen answers: the
     * reply says which. */
    r = status->GetStatus(device, physicalId, 0, &value, reply);
    if (r != 0) {
        connect->DisConnect(device);
        return failed("GetStatus", r);
    }
    reachable = strstr(reply, "\"code\":\"0\"") != NULL;
    printf("GetStatus: 0, %s: %s\n", reply,
           reachable ? "the screen accepts connections (the log tells whether the frame arrived)"
                     : "the screen does not accept connections, so the document was not shown");

    /* DisConnect waits for a send in progress; what is still queued stays queued. */
    r = connect->DisConnect(device);
    if (r != 0) return failed("DisConnect", r);
    printf("DisConnect: 0\n");
    return reachable ? 0 : 3;
}

int main(int argc, char** argv) {
    void* library;
    Vxplugin_GetPluginInterface entry;
    vxplugin_export_interface_t* plugin;
    VxpluginHandle device = NULL;
    int32_t r;
    int outcome;

    if (argc != 2) {
        fprintf(stderr, "usage: minimal_host ADDRESS\n");
        return 2;
    }

    library = dlopen(LEDSCREEN_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "minimal_host: %s\n", dlerror());
        return 1;
    }
    /* POSIX's way to turn dlsym's result into a function pointer. */
    *(void**)(&entry) = dlsym(library, VXPLUGIN_ENTRY_SYMBOL);
    plugin = entry != NULL ? entry() : NULL;
    if (plugin == NULL) {
        fprintf(stderr, "minimal_host: %s gives no entry table\n", LEDSCREEN_PLUGIN);
        dlclose(library);
        return 1;
    }
    printf("plugin %s, version %s\n", LEDSCREEN_PLUGIN, plugin->GetFileVersion());

    r = plugin->Init();
    if (r != 0) {
        dlclose(library);
        return failed("Init", r);
    }
    r = plugin->CreateInstance(&device);
    if (r != 0 || device == NULL) {
        outcome = failed("CreateInstance", r);
    } else {
        outcome = drive(plugin, device, argv[1]);
        r = plugin->DestroyInstance(device);
        if (r != 0) outcome = failed("DestroyInstance", r);
    }
    r = plugin->Uninit();
    if (r != 0) outcome = failed("Uninit", r);
    dlclose(library);
    return outcome;
}
