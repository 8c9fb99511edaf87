/*
 * Supplies what a message class falls back on when it overrides nothing, and names an object by
 * its runtime class.
 */
#include "engine/net/net_message.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

net_message::~net_message() = default;

int net_message::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    return 0;
}

int net_message::deserialize(const unsigned char*, int) { return 0; }

uti_string net_message::getclassname() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the mangled name is used instead.
    uti_string out(status == 0 && name ? name : mangled);
    std::free(name);
    return out;
}
