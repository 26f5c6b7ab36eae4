/*
 * Keeps a device's interface registry as a map from key to record: facades are added through
 * AddImplement, and both single-pointer lookups go through GetImplement, which copies the record
 * out and answers two nulls for a null or unknown key.
 */
#include "DevPlus/DevPlus_Base.h"

CDevBase::CDevBase() {}

CDevBase::~CDevBase() {}

// szKey must not be null, since a std::string is built from it.
void CDevBase::AddImplement(const char* szKey, void* pObject, void* pInterface) {
    tagDEVPLUS_IMPLEMENT_INFO info = {pObject, pInterface};
    m_mapImplement.insert(std::make_pair(std::string(szKey), info));  // keeps an existing key's record
}

tagDEVPLUS_IMPLEMENT_INFO CDevBase::GetImplement(const char* szKey) {
    tagDEVPLUS_IMPLEMENT_INFO none = {nullptr, nullptr};
    if (szKey == nullptr) return none;
    std::map<std::string, tagDEVPLUS_IMPLEMENT_INFO>::const_iterator it = m_mapImplement.find(szKey);
    return it != m_mapImplement.end() ? it->second : none;
}

void* CDevBase::GeDevBaseObject(const char* szKey) { return GetImplement(szKey).pObject; }

void* CDevBase::GetInterface(const char* szKey) { return GetImplement(szKey).pInterface; }
