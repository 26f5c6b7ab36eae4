// Root of every device object, with its registry of implemented interfaces:
// interface key -> (implementing object, operation table).
#ifndef DEVPLUS_BASE_H
#define DEVPLUS_BASE_H

#include <map>
#include <string>

typedef struct tagDEVPLUS_IMPLEMENT_INFO {
    void* pObject;     // the facade that implements the interface
    void* pInterface;  // the interface's operation table
} DEVPLUS_IMPLEMENT_INFO;

class CDevBase {
public:
    CDevBase();
    virtual ~CDevBase();

    // The operation table registered under the key, or null.
    virtual void* GetInterface(const char* szKey);

    // Registers once per key; a second registration of a key is dropped.
    void AddImplement(const char* szKey, void* pObject, void* pInterface);
    // The key's record, both fields null when the key is absent.
    tagDEVPLUS_IMPLEMENT_INFO GetImplement(const char* szKey);
    // The implementing object registered under the key, or null.
    void* GeDevBaseObject(const char* szKey);

private:
    std::map<std::string, tagDEVPLUS_IMPLEMENT_INFO> m_mapImplement;
};

#endif
