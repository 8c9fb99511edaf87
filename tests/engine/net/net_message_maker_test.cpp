// The maker registry: building messages from received buffers, the first maker of an id
// keeping it, and finding a message's id from its class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/net/net_message_addgrouptogroup.h"
#include "engine/net/net_message_addplayertogroup.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_deletegroupfromgroup.h"
#include "engine/net/net_message_deleteplayerfromgroup.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/net/net_message_host.h"
#include "engine/net/net_message_maker.h"
#include "engine/net/net_message_sessionlost.h"
#include "engine/net/net_message_setplayerorgroupdata.h"
#include "engine/net/net_message_setplayerorgroupname.h"
#include "engine/net/net_payloadreader.h"
#include "log_capture.h"
#include "platform/net/system_messages.h"

// An own message like the in-game score message: one int.
class maker_test_score : public net_message {
public:
    // Static because the registry creates the message itself, so a test has no object to ask, and
    // after a failed parse gets none at all. Each table case sets it back to 0 first.
    static int deserialized;
    int m_value = -1;
    // The buffer comes from malloc and no pointer to it is kept here, so freeing it falls to
    // whoever called.
    int serialize(unsigned char*& data, int& length) const override {
        data = static_cast<unsigned char*>(std::malloc(4));
        std::memcpy(data, &m_value, 4);
        length = 4;
        return 0;
    }
    // Counts the call before reading, so a parse that fails is counted too. Success needs the
    // payload to be exactly one int: the two bytes {1, 2} are too few, and bytes left after the
    // int also give -1.
    int deserialize(const unsigned char* data, int length) override {
        ++deserialized;
        net_payloadreader r(data, length);
        r.readint(m_value);
        return r.ok() && r.remaining() == 0 ? 0 : -1;
    }
};
int maker_test_score::deserialized = 0;

class maker_test_other : public net_message {};
// No maker is ever declared for this class, so looking up its id has to give 0.
class maker_test_unregistered : public net_message {};

namespace {

// At namespace scope, so it holds id 4197 throughout the tests below, which rely on that without
// registering anything themselves.
net_message_makerfor<maker_test_score> g_scoremaker(4197);

// Lays out a received buffer: each word with its low byte first, then the tail unchanged.
// le({4197}, {1, 2}) gives 65 10 00 00 01 02 in hex, an id followed by a payload of two bytes.
std::vector<unsigned char> le(std::initializer_list<uint32_t> words, std::vector<unsigned char> tail = {}) {
    std::vector<unsigned char> b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(w >> (8 * i)));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST(net_message_maker, ConstructsFromReceivedBuffers) {
    // Encoded with its id already in front, so it goes into the table without le(). The 7 and 9
    // come back below as the sender and the receiver.
    std::vector<uint8_t> chat = plat::net::encode_chat(7, 9, "hi there");
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool made;
        int deserialized; // calls of the score message's deserialize
        const char* logged;
    } cases[] = {
        {"an own id alone builds an empty message", le({4197}), true, 0, nullptr},
        {"an own id with its payload", le({4197, 42}), true, 1, nullptr},
        {"a payload that does not parse", le({4197}, {1, 2}), false, 1, "construct message ID 4197!"},
        {"a system id gets the whole buffer", std::vector<unsigned char>(chat.begin(), chat.end()), true, 0, nullptr},
        {"an id nobody makes", le({5000}), false, 0, "I don't know how to (or can't) construct message ID 5000!"},
        {"id 0", le({0}), false, 0, "construct message ID 0!"},
        {"shorter than an id", {0x09, 0x01}, false, 0, "a message of 2 bytes is shorter than its id"},
        {"empty", {}, false, 0, "a message of 0 bytes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log_capture log;
        // The count is shared by all score messages, so without this a case would also see the
        // calls of the cases before it.
        maker_test_score::deserialized = 0;
        // An empty case passes a null pointer with length 0, so it also checks that the registry
        // looks at the length before it reads.
        net_message* m =
            net_message_maker::constructmessage(k.bytes.empty() ? nullptr : k.bytes.data(), int(k.bytes.size()));
        EXPECT_EQ(m != nullptr, k.made);
        EXPECT_EQ(maker_test_score::deserialized, k.deserialized);
        if (k.logged) {
            EXPECT_TRUE(log.has(k.logged));
        }
        // A cast of null gives null, so cases that made nothing skip both blocks. A score message
        // built from its id alone keeps the initial -1; one that was parsed holds 42.
        if (auto* s = dynamic_cast<maker_test_score*>(m)) {
            EXPECT_EQ(s->m_value, k.deserialized ? 42 : -1);
        }
        if (auto* c = dynamic_cast<net_message_chat*>(m)) {
            EXPECT_EQ(c->gettext(), "hi there");
            EXPECT_EQ(c->getfromplayer(), 7);
            EXPECT_EQ(c->gettoplayer(), 9);
        }
        // The caller owns the message it gets; for the cases that made none, deleting null does
        // nothing.
        delete m;
    }
}

TEST(net_message_maker, AFailedCreationLogsTheMakersLine) {
    log_capture log;
    // Five bytes: a whole id, then one byte where the score message needs four, so its maker is
    // found but deserialize fails.
    std::vector<unsigned char> b = le({4197}, {1});
    EXPECT_EQ(net_message_maker::constructmessage(b.data(), int(b.size())), nullptr);
    // The ## marks are part of the logged text, which has to match as it stands here.
    EXPECT_TRUE(log.has("net_message_##msgname##_maker::makemessage: caught expection while creating a message of "
                        "type \"##msgname##\""));
}

TEST(net_message_maker, TheFirstMakerOfAnIdKeepsIt) {
    {
        // The id is already held by g_scoremaker. The block ends this maker's life before the
        // check that 4197 still builds a score message.
        net_message_makerfor<maker_test_other> second(4197);
        // It learned the class of the messages the registry makes for its id.
        EXPECT_EQ(second.getclassname(), g_scoremaker.getclassname());
        std::vector<unsigned char> b = le({4197, 5});
        net_message* m = net_message_maker::constructmessage(b.data(), int(b.size()));
        EXPECT_NE(dynamic_cast<maker_test_score*>(m), nullptr);
        delete m;
        maker_test_other other;
        // This class was declared only for an id it did not get, so it has no id to be found by.
        EXPECT_EQ(net_message_maker::getidformessage(&other), 0);
    }
    // A maker that goes gives up only the id it held.
    std::vector<unsigned char> b = le({4197});
    net_message* m = net_message_maker::constructmessage(b.data(), int(b.size()));
    EXPECT_NE(dynamic_cast<maker_test_score*>(m), nullptr);
    delete m;
    {
        // An id nobody holds, so this maker does get it, and the same class that lost 4197 is now
        // built for 4198.
        net_message_makerfor<maker_test_other> fresh(4198);
        std::vector<unsigned char> f = le({4198});
        net_message* o = net_message_maker::constructmessage(f.data(), int(f.size()));
        EXPECT_NE(dynamic_cast<maker_test_other*>(o), nullptr);
        delete o;
    }
    // The block above destroyed the maker of 4198, so the same four bytes that built a message
    // there must now give null.
    std::vector<unsigned char> gone = le({4198});
    EXPECT_EQ(net_message_maker::constructmessage(gone.data(), int(gone.size())), nullptr);
}

TEST(net_message_maker, FindsTheIdOfEveryClass) {
    net_message_createplayerorgroup create;
    net_message_destroyplayerorgroup destroy;
    net_message_addplayertogroup addplayer;
    net_message_deleteplayerfromgroup deleteplayer;
    net_message_sessionlost lost;
    net_message_host host;
    net_message_setplayerorgroupdata data;
    net_message_setplayerorgroupname name;
    net_message_addgrouptogroup addgroup;
    net_message_deletegroupfromgroup deletegroup;
    net_message_chat chat;
    maker_test_score score;
    maker_test_unregistered unregistered;
    net_message base;
    struct Case {
        // Points to the locals above through the base class, so the lookup has to go by the
        // object's real class, not by the pointer's type.
        const net_message* m;
        int id;
        const char* classname;
    } cases[] = {
        {&create, 0x003, "net_message_createplayerorgroup"},
        {&destroy, 0x005, "net_message_destroyplayerorgroup"},
        {&addplayer, 0x007, "net_message_addplayertogroup"},
        {&deleteplayer, 0x021, "net_message_deleteplayerfromgroup"},
        {&lost, 0x031, "net_message_sessionlost"},
        {&host, 0x101, "net_message_host"},
        {&data, 0x102, "net_message_setplayerorgroupdata"},
        {&name, 0x103, "net_message_setplayerorgroupname"},
        {&addgroup, 0x105, "net_message_addgrouptogroup"},
        {&deletegroup, 0x106, "net_message_deletegroupfromgroup"},
        {&chat, 0x109, "net_message_chat"},
        {&score, 4197, "maker_test_score"},
        {&unregistered, 0, "maker_test_unregistered"},
        {&base, 0, "net_message"},
        {nullptr, 0, nullptr},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(net_message_maker::getidformessage(k.m), k.id) << (k.classname ? k.classname : "null");
        if (k.m) {
            EXPECT_EQ(k.m->getclassname(), k.classname);
        }
    }
}

} // namespace
