#include "monitor/ServiceCheck.h"

#include "monitor/ServiceProbes.h"
#include "platform/HttpProbe.h"
#include "platform/TcpProbe.h"

namespace tally {

void ServiceCheck::run(const ServiceProbes& probes) {
    if (!address_.valid()) {
        outcome_.detail = "Not a service address: " + address_.error;
        return;
    }
    if (address_.kind == ProbeKind::Tcp && probes.tcp)
        outcome_ = probes.tcp->connect(address_.host, address_.port, timeOutMs_);
    else if (address_.kind == ProbeKind::Http && probes.http)
        outcome_ = probes.http->get(address_.text, timeOutMs_);
    else
        outcome_.detail = std::string("No ") + probeKindName(address_.kind) + " check available";
}

} // namespace tally
