// The session's own messages as the transport writes them, read back field by field, and no
// reader trusting a buffer that was cut short.
#include <gtest/gtest.h>

#include <memory>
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
#include "log_capture.h"
#include "platform/net/system_messages.h"
#include "platform/net/wire_writer.h"

namespace {

namespace pn = plat::net;

// Runs bytes through the message maker and hands over the result only if it is a T. A refused
// buffer gives null, which passes through the cast and the delete harmlessly; a message of another
// type is deleted here. Either way the caller gets an empty pointer, so the ASSERT_TRUE after a
// call covers both cases.
template <class T>
std::unique_ptr<T> build(const std::vector<uint8_t>& bytes) {
    net_message* m = net_message_maker::constructmessage(bytes.data(), int(bytes.size()));
    T* t = dynamic_cast<T*>(m);
    if (!t) delete m;
    return std::unique_ptr<T>(t);
}

// Writes each value as one 32-bit word, the message type first, so a type and two ids make 12
// bytes. The order of the ids is the order in which the reader must take them.
std::vector<uint8_t> words(std::initializer_list<uint32_t> ws) {
    std::vector<uint8_t> b;
    pn::WireWriter w(b);
    for (uint32_t v : ws) w.u32(v);
    return b;
}

// A create message written by hand: no name, a group, a data block.
std::vector<uint8_t> nameless_group_with_data() {
    // Byte offsets, which the negative size test below relies on: type 0, group flag 4, id 8, the
    // next word 12, name flag 16, two zero words 17 and 21, data size 25, data 29 to 31; 32 bytes
    // in all.
    std::vector<uint8_t> b;
    pn::WireWriter w(b);
    w.u32(pn::sys_create_player_or_group);
    w.u32(0); // group
    w.i32(77);
    w.i32(2);
    w.u8(0); // no name
    w.i32(0);
    w.u32(0);
    w.i32(3);
    // The length is passed separately because the data has a zero byte in its middle.
    w.bytes("\x01\x00\x02", 3);
    return b;
}

// Builds one of two layouts after the type, a flag of 1 (not a group) and the id. With data set,
// name serves as the data block and hasname is ignored; otherwise a name flag follows, then a
// short and a long name if there is one.
std::vector<uint8_t> named(uint32_t type, int id, bool hasname, const std::string& name, bool data) {
    std::vector<uint8_t> b;
    pn::WireWriter w(b);
    w.u32(type);
    w.u32(1);
    w.i32(id);
    if (data) {
        w.i32(int32_t(name.size()));
        w.bytes(name.data(), name.size());
        return b;
    }
    w.u8(hasname);
    if (hasname) {
        w.str(name);
        w.str("long " + name);
    }
    return b;
}

TEST(net_systemmessages, CreateAndDestroyCarryThePlayer) {
    pn::PlayerInfo p{42, pn::player_type_player, "Bob", "Bob's computer"};
    // The encoded bytes are a temporary that is gone before the getters run, so the message must
    // hold its own copies of what it read.
    auto c = build<net_message_createplayerorgroup>(pn::encode_create_player(p, 3));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getplayerid(), 42);
    EXPECT_EQ(c->getname(), "Bob");
    EXPECT_FALSE(c->isgroup());
    EXPECT_EQ(c->getdata().getsize(), 0);
    auto d = build<net_message_destroyplayerorgroup>(pn::encode_destroy_player(p));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getplayerid(), 42);
    EXPECT_EQ(d->getname(), "Bob");
    EXPECT_FALSE(d->isgroup());

    auto g = build<net_message_createplayerorgroup>(nameless_group_with_data());
    ASSERT_TRUE(g);
    // No name was written, so this text has to come from the reader.
    EXPECT_EQ(g->getname(), "unknown");
    EXPECT_TRUE(g->isgroup());
    ASSERT_EQ(g->getdata().getsize(), 3);
    // Both strings are built with an explicit length of 3; built from a plain pointer they would
    // end at the zero byte and never compare the 2.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g->getdata().getdataptr()), 3), std::string("\x01\x00\x02", 3));

    // Unlike the create layout, the name flag comes straight after the id, and no data block
    // follows: 21 bytes in all.
    std::vector<uint8_t> b;
    pn::WireWriter w(b);
    w.u32(pn::sys_destroy_player_or_group);
    w.u32(0);
    w.i32(9);
    w.u8(0); // no name
    w.i32(0);
    w.u32(0);
    auto n = build<net_message_destroyplayerorgroup>(b);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->getplayerid(), 9);
    EXPECT_EQ(n->getname(), "unknown");
    EXPECT_TRUE(n->isgroup());
}

// The two ids of a message always differ, so a reader that swapped them would fail.
TEST(net_systemmessages, EveryOtherLayoutReadsItsFields) {
    auto ap = build<net_message_addplayertogroup>(words({pn::sys_add_player_to_group, 5, 6}));
    ASSERT_TRUE(ap);
    EXPECT_EQ(ap->getgroupid(), 5);
    EXPECT_EQ(ap->getplayerid(), 6);
    auto dp = build<net_message_deleteplayerfromgroup>(words({pn::sys_delete_player_from_group, 7, 8}));
    ASSERT_TRUE(dp);
    EXPECT_EQ(dp->getgroupid(), 7);
    EXPECT_EQ(dp->getplayerid(), 8);
    auto ag = build<net_message_addgrouptogroup>(words({pn::sys_add_group_to_group, 1, 2}));
    ASSERT_TRUE(ag);
    EXPECT_EQ(ag->getparentid(), 1);
    EXPECT_EQ(ag->getgroupid(), 2);
    auto dg = build<net_message_deletegroupfromgroup>(words({pn::sys_delete_group_from_group, 3, 4}));
    ASSERT_TRUE(dg);
    EXPECT_EQ(dg->getparentid(), 3);
    EXPECT_EQ(dg->getgroupid(), 4);
    EXPECT_TRUE(build<net_message_sessionlost>(pn::encode_session_lost()));
    EXPECT_TRUE(build<net_message_host>(pn::encode_host()));

    auto sd = build<net_message_setplayerorgroupdata>(named(pn::sys_set_player_or_group_data, 11, true, "abc", true));
    ASSERT_TRUE(sd);
    EXPECT_EQ(sd->getplayerid(), 11);
    EXPECT_FALSE(sd->isgroup());
    EXPECT_EQ(sd->getdata().getsize(), 3);
    auto sn = build<net_message_setplayerorgroupname>(named(pn::sys_set_player_or_group_name, 12, true, "Zed", false));
    ASSERT_TRUE(sn);
    EXPECT_EQ(sn->getplayerid(), 12);
    EXPECT_EQ(sn->getname(), "Zed");
    // With no name the message ends right after the flag, at 13 bytes, so the reader must not go
    // on to look for name strings.
    auto su = build<net_message_setplayerorgroupname>(named(pn::sys_set_player_or_group_name, 13, false, "", false));
    ASSERT_TRUE(su);
    EXPECT_EQ(su->getname(), "unknown");

    // The explicit length 9 (4 + 1 + 4) gets the zero byte and the text after it into the message.
    auto ch = build<net_message_chat>(pn::encode_chat(3, 0, std::string("with\0zero", 9)));
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->gettext(), "with"); // text ends at its first zero byte, as stored strings do
    EXPECT_EQ(ch->getfromplayer(), 3);
    EXPECT_EQ(ch->gettogroup(), 0);
}

TEST(net_systemmessages, BuffersCutShortAreRefusedAtEveryLength) {
    pn::PlayerInfo p{42, pn::player_type_player, "Bob", "Bob's computer"};
    std::vector<std::vector<uint8_t>> full = {
        pn::encode_create_player(p, 1),
        pn::encode_destroy_player(p),
        pn::encode_chat(1, 2, "some text"),
        nameless_group_with_data(),
        words({pn::sys_add_player_to_group, 5, 6}),
        words({pn::sys_delete_player_from_group, 5, 6}),
        words({pn::sys_add_group_to_group, 1, 2}),
        words({pn::sys_delete_group_from_group, 1, 2}),
        named(pn::sys_set_player_or_group_data, 11, true, "abc", true),
        named(pn::sys_set_player_or_group_name, 12, true, "Zed", false),
    };
    log_capture log; // the failures are logged, not printed
    for (const std::vector<uint8_t>& bytes : full) {
        // Only labels a failure: the low 16 bits of the type, low byte first.
        uint32_t type = bytes[0] | bytes[1] << 8;
        // Starts at 4 so that the type is always whole and the refusal has to come from reading
        // the fields; a 12-byte message is tried at 4 to 11 bytes.
        for (size_t n = 4; n < bytes.size(); ++n) {
            // A copy of exactly n bytes, so that any read past them is caught.
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
            net_message* m = net_message_maker::constructmessage(cut.data(), int(n));
            EXPECT_EQ(m, nullptr) << "type " << type << " cut to " << n;
            delete m;
        }
        // The uncut message must be accepted, or a maker that refused everything would pass the
        // loop above.
        net_message* whole = net_message_maker::constructmessage(bytes.data(), int(bytes.size()));
        EXPECT_NE(whole, nullptr) << "type " << type;
        delete whole;
    }
    // Lengths and counts that point past the buffer.
    std::vector<uint8_t> chat = pn::encode_chat(1, 2, "abc");
    // Sets the lowest and highest bytes of the length. With 0x7F on top it stays positive as a
    // signed number, so a check for negative lengths alone would not refuse it.
    chat[20] = 0xFF; // a text length far past the end
    chat[23] = 0x7F;
    EXPECT_EQ(net_message_maker::constructmessage(chat.data(), int(chat.size())), nullptr);
    std::vector<uint8_t> neg = nameless_group_with_data();
    // Offsets 28 and 25 of the 32 bytes, the highest and lowest bytes of the data size: 3 becomes
    // 0xFF0000FF, which is -16776961 as a signed number.
    neg[neg.size() - 4] = 0xFF; // a negative data size
    neg[neg.size() - 7] = 0xFF;
    EXPECT_EQ(net_message_maker::constructmessage(neg.data(), int(neg.size())), nullptr);
}

TEST(net_systemmessages, AreNeverSent) {
    net_message_chat chat;
    net_message_host host;
    // Values no serialize would leave behind, so the checks show that the chat message reset both.
    // The pointer is never dereferenced.
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    int length = 5;
    EXPECT_EQ(chat.serialize(data, length), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(host.serialize(data, length), -1);
    net_message base;
    // The base class differs from the system messages: it reports success, with a length of 0.
    EXPECT_EQ(base.serialize(data, length), 0);
    EXPECT_EQ(length, 0);
}

} // namespace
