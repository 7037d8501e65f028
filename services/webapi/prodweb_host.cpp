/*
 * Holds one base address, taken at first from the build's macro, in a static object made on first
 * use; setter and getter both work under its mutex.
 */
#include "services/webapi/prodweb_host.h"

#include <mutex>

#ifndef IXO_PRODWEB_BASE
#define IXO_PRODWEB_BASE "https://ixo-prodweb.test"
#endif

namespace {

struct ProductWebHost {
    std::mutex lock;
    std::string base = IXO_PRODWEB_BASE;
};

ProductWebHost& Host() {
    static ProductWebHost host;
    return host;
}

}  // namespace

void SetProductWebBase(const std::string& base) {
    ProductWebHost& host = Host();
    std::lock_guard<std::mutex> guard(host.lock);
    host.base = base;
}

std::string GetProductWebBase() {
    ProductWebHost& host = Host();
    std::lock_guard<std::mutex> guard(host.lock);
    return host.base;
}
