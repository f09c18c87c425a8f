/*
 * Owns the transport and keeps the link layer's plain pointer in step with it: the destructor and
 * TakeTransport clear that pointer before the link gives the object up.
 */
#include "Link.h"

namespace zul::drv {

Link::Link(Clock& clockIn, TApplicationInfo& appIn, TDebugLog& logIn)
    : clock(clockIn), app(appIn), log(logIn), layer(clockIn, appIn, logIn), zul(layer, FirmwareType), mc(layer) {}

Link::~Link() { layer.SetTransport(nullptr); }

void Link::UseTransport(std::unique_ptr<ByteTransport> t) {
    transport_ = std::move(t);
    layer.SetTransport(transport_.get());
}

std::unique_ptr<ByteTransport> Link::TakeTransport() {
    layer.SetTransport(nullptr);
    return std::move(transport_);
}

}  // namespace zul::drv
