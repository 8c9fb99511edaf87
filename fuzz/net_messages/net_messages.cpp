// The message factory over arbitrary received bytes. The first byte chooses what the rest is:
// below 12 a system message's body behind that system type (the eleven types, then an own id
// with a payload of strings, ints and a blob), from 12 on the whole received buffer as it came.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/net/net_message.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_maker.h"
#include "engine/net/net_payloadreader.h"
#include "engine/uti/uti_log.h"

namespace {

// An own message that reads the field kinds own messages use.
class fuzz_message : public net_message {
public:
    int deserialize(const unsigned char* data, int length) override {
        net_payloadreader r(data, length);
        int count = 0;
        uti_string s;
        uti_byteblob blob;
        unsigned char b;
        r.readint(count);
        r.readstring(s);
        r.readbyte(b);
        r.readblob(blob, count);
        return r.ok() ? 0 : -1;
    }
};

net_message_makerfor<fuzz_message> g_fuzzmaker(4500);

const uint32_t types[] = {0x003, 0x005, 0x007, 0x021, 0x031, 0x101, 0x102, 0x103, 0x105, 0x106, 0x109, 4500};

void quiet(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (uti_setloghook(quiet), true);
    (void)once;
    if (size == 0 || size > (1u << 20)) return 0;
    std::vector<unsigned char> buf;
    if (data[0] < sizeof types / sizeof types[0]) {
        uint32_t t = types[data[0]];
        buf.resize(4 + size - 1);
        for (int i = 0; i < 4; ++i) buf[size_t(i)] = static_cast<unsigned char>(t >> (8 * i));
        std::memcpy(buf.data() + 4, data + 1, size - 1);
    } else {
        buf.assign(data + 1, data + size);
    }
    // An exact-size copy, so that any read past the end is caught.
    net_message* m = net_message_maker::constructmessage(buf.empty() ? nullptr : buf.data(), int(buf.size()));
    if (m) {
        unsigned char* out = nullptr;
        int len = 0;
        m->serialize(out, len);
        std::free(out);
        if (auto* c = dynamic_cast<net_message_chat*>(m)) (void)c->gettext().getlength();
        if (auto* c = dynamic_cast<net_message_createplayerorgroup*>(m)) (void)c->getdata().getsize();
        (void)net_message_maker::getidformessage(m);
        delete m;
    }
    return 0;
}
