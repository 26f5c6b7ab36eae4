// Time and restart operations. The screen's clock is not reached: the
// operations check their input and the logged-in state only.
#include "Tarvel/TarvelDevice.h"
#include "plugin/plugin_error.h"

namespace {

bool InRange(DEV_INT value, DEV_INT low, DEV_INT high) { return value >= low && value <= high; }

}  // namespace

// True when every checked member lies in its range. The day is not checked
// against the month's length.
bool PluginTimeRight(const DEV_TIME* pTime) {
    return InRange(pTime->tm_hour, 0, 23) && InRange(pTime->tm_mday, 1, 31) && InRange(pTime->tm_min, 0, 59) &&
           InRange(pTime->tm_mon, 0, 11) && InRange(pTime->tm_sec, 0, 59) && pTime->tm_year >= 0 &&
           InRange(pTime->tm_usec, 0, 999);
}

DEV_INT CTarvelDevice::SetDevTime(DEV_TIME ttime) {
    if (!PluginTimeRight(&ttime)) {
        LOG_ERRCODE(DEV_ERR_PARAM_FORMAT);
        return DEV_ERR_PARAM_FORMAT;
    }
    if (!m_bIsLogin) {
        LOG_ERRCODE(DEV_ERR_NOT_LOGIN);
        return DEV_ERR_NOT_LOGIN;
    }
    return 0;
}

DEV_INT CTarvelDevice::GetDevTime(LPDEV_TIME lptime) {
    if (!m_bIsLogin) {
        LOG_ERRCODE(DEV_ERR_NOT_LOGIN);
        return DEV_ERR_NOT_LOGIN;
    }
    if (lptime == nullptr) {
        LOG_ERRCODE(DEV_ERR_NULL_PARAM);
        return DEV_ERR_NULL_PARAM;
    }
    return 0;
}

DEV_INT CTarvelDevice::Restart() { return 0; }
