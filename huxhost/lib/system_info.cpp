// The host's system information: the flag word of the settings.
#include "host/huxbase.h"
#include "huxhost/host_control.h"

std::unique_ptr<CSysInfoRT> CSysInfoRT::GetSysInfoRT()
{
    auto info = std::make_unique<CSysInfoRT>();
    info->m_flags = HostCurrentSettings().sysInfoFlags;
    return info;
}
