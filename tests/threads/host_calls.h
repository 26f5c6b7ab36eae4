// The device operations the thread tests overlap, each called as a host calls
// it, with the results a sequential run allows.
#ifndef TESTS_THREADS_HOST_CALLS_H
#define TESTS_THREADS_HOST_CALLS_H

#include <string>

#include "documents.h"
#include "fault_support.h"
#include "hosted_device.h"

// Makes one device call picked by an Op value and judges how it ended. Call fills a CallResult
// whose codes and pointers start at marker values, so an output the device never wrote stays
// recognisable. SequentialAnswer then checks for a result a live device may give, RefusedAnswer
// for the one a destroyed handle gives; a test that races a call against destruction accepts
// either. The handle is passed apart from the device so that it can still be tried after the
// device is gone.
enum class Op { Connect, RefusedConnect, DisConnect, GetStatus, GetConnectStatus, SetRemoteConfig, QueryInterface };

// Both replies are compared as whole strings, so another key order or extra spacing counts as a
// wrong answer.
const char kReachable[] = "{\"code\":\"0\",\"data\":{\"deviceTypeCode\":\"screen\"}}";
const char kUnreachable[] = "{\"code\":\"0x0190004a\"}";

struct CallResult {
    DEV_INT code = -12345;
    std::string reply;                                             // GetStatus
    DEV_INT state = -1;                                            // GetConnectStatus
    VxpluginHandle table = reinterpret_cast<VxpluginHandle>(0x1);  // QueryInterface
};

// Calls op on the handle through the tables the device was created with.
inline CallResult Call(Op op, host::HostedDevice& dev, VxpluginHandle h, const std::string& address) {
    CallResult r;
    char id[] = "";
    switch (op) {
        case Op::Connect:
        case Op::RefusedConnect: {
            // The refused form names only the protocol and the target; SequentialAnswer expects
            // DEV_ERR_NULL_PARAM for it even on a live device.
            std::string url = op == Op::Connect ? UrlFor(address) : "CONNECT=TCP/IP;Target=" + address + ";";
            r.code = dev.connect->Connect(h, &url[0]);
            break;
        }
        case Op::DisConnect:
            r.code = dev.connect->DisConnect(h);
            break;
        case Op::GetStatus: {
            // Zero-filled, so a refused call that writes nothing leaves an empty reply instead of
            // stray bytes.
            char reply[DEV_STATUS_INFO_SIZE] = {};
            DEV_INT value = 0;
            r.code = dev.status->GetStatus(h, id, 0, &value, reply);
            r.reply = reply;
            break;
        }
        case Op::GetConnectStatus:
            r.code = dev.connect->GetConnectStatus(h, &r.state, nullptr);
            break;
        case Op::SetRemoteConfig: {
            std::string doc =
                Document("T1", {LineJson("ONE"), LineJson("TWO", 0, 16), LineJson("THREE", 64, 0)}, 128, 32);
            r.code = dev.config->SetRemoteConfig(h, id, &doc[0], 0);
            break;
        }
        case Op::QueryInterface:
            r.code = dev.plugin.Table()->QueryInterface(h, DEV_IKEY_STATUS, &r.table);
            break;
    }
    return r;
}

// The answer of op on a live device in a sequential run, whatever state it was in.
inline bool SequentialAnswer(Op op, const CallResult& r) {
    switch (op) {
        case Op::RefusedConnect:
            return r.code == DEV_ERR_NULL_PARAM;
        case Op::GetStatus:
            return r.code == 0 && (r.reply == kReachable || r.reply == kUnreachable);
        case Op::GetConnectStatus:
            return r.code == 0 && (r.state == 0 || r.state == 1);
        case Op::QueryInterface:
            return r.code == 0 && r.table != nullptr && r.table != reinterpret_cast<VxpluginHandle>(0x1);
        // Connect, DisConnect and SetRemoteConfig must return 0 in either connection state, so a
        // second Connect also has to succeed.
        default:
            return r.code == 0;
    }
}

// The answer of op on a handle that is no longer live.
inline bool RefusedAnswer(Op op, const CallResult& r) {
    // A dead handle still gets code 0 here, so the only sign of refusal is that the 0x1 marker in
    // table was left untouched.
    if (op == Op::QueryInterface) return r.code == 0 && r.table == reinterpret_cast<VxpluginHandle>(0x1);
    return r.code == DEV_ERR_NULL_HANDLE;
}

inline const char* OpName(Op op) {
    switch (op) {
        case Op::Connect:
            return "Connect";
        case Op::RefusedConnect:
            return "RefusedConnect";
        case Op::DisConnect:
            return "DisConnect";
        case Op::GetStatus:
            return "GetStatus";
        case Op::GetConnectStatus:
            return "GetConnectStatus";
        case Op::SetRemoteConfig:
            return "SetRemoteConfig";
        case Op::QueryInterface:
            return "QueryInterface";
    }
    return "?";
}

// Gives 0 when connected, 1 when not, and -1 if the call wrote no state; the return code is
// dropped.
inline DEV_INT ConnectionState(host::HostedDevice& dev) {
    DEV_INT state = -1;
    dev.connect->GetConnectStatus(dev.handle, &state, nullptr);
    return state;
}

#endif
