/*
 * Maps message ids to maker objects and turns received buffers into messages. Makers enter
 * themselves in one mutex-guarded map when constructed and leave it when destroyed.
 * constructmessage reads the id, finds the maker and calls its makemessage, which creates the
 * object and hands it to finish for parsing. getidformessage goes the other way, from an object's
 * runtime class to an id, using the class each maker learned from a sample.
 */
#include "engine/net/net_message_maker.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/net/net_message_addgrouptogroup.h"
#include "engine/net/net_message_addplayertogroup.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_deletegroupfromgroup.h"
#include "engine/net/net_message_deleteplayerfromgroup.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/net/net_message_host.h"
#include "engine/net/net_message_sessionlost.h"
#include "engine/net/net_message_setplayerorgroupdata.h"
#include "engine/net/net_message_setplayerorgroupname.h"
#include "engine/uti/uti_log.h"
#include "platform/core/byte_order.h"

namespace {

// Created on first use, whatever the order in which static makers are built, and never
// destroyed (makers of other units may outlive this one's statics).
struct registry {
    std::mutex lock;
    std::map<int, net_message_maker*> makers;
};

registry& getregistry() {
    static registry* r = new registry;
    return *r;
}

// The lock covers only the lookup. Callers use the pointer after it is released, so the maker must
// outlive that use.
net_message_maker* findmaker(int id) {
    registry& r = getregistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.makers.find(id);
    return it == r.makers.end() ? nullptr : it->second;
}

void logfailure() {
    uti_log(3, "\nnet_message_%s_maker::makemessage: caught expection while creating a message of type \"%s\"",
            "##msgname##", "##msgname##");
}

} // namespace

net_message_maker::net_message_maker(int id) : m_id(id) {
    registry& r = getregistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.makers.emplace(id, this); // the first maker of an id keeps it
}

net_message_maker::~net_message_maker() {
    registry& r = getregistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.makers.find(m_id);
    // A maker that came second for its id is not in the map, and must not remove the first one's
    // entry.
    if (it != r.makers.end() && it->second == this) r.makers.erase(it);
}

// Has to be called from the derived constructor, because makemessage is still pure virtual while
// the base constructor runs. The sample comes from the id's registered owner, so a second maker of
// an id learns the first one's class.
void net_message_maker::learnclass() {
    net_message_maker* owner = findmaker(m_id);
    std::unique_ptr<net_message> sample(owner ? owner->makemessage(nullptr, 0) : nullptr);
    // Without a sample m_type stays void, which matches no message in getidformessage.
    if (!sample) return;
    const net_message& made = *sample;
    m_type = typeid(made);
    m_classname = made.getclassname();
}

// Takes ownership of the message: it is either returned or deleted, also when deserialize throws.
net_message* net_message_maker::finish(net_message* message, const unsigned char* data, int length) {
    if (!message) {
        logfailure();
        return nullptr;
    }
    // An absent payload is no error: the message keeps its default fields, which is how learnclass
    // gets its sample.
    if (!data || !length) return message;
    int rc = -1;
    try {
        rc = message->deserialize(data, length);
    } catch (...) {
        rc = -1;
    }
    if (rc < 0) {
        delete message;
        logfailure();
        return nullptr;
    }
    return message;
}

net_message* net_message_maker::constructmessage(const unsigned char* buffer, int size) {
    if (!buffer || size < 4) {
        uti_log(3, "\nnet_message_maker::constructmessage: a message of %d bytes is shorter than its id, dropped.",
                size);
        return nullptr;
    }
    // The id is little-endian, so the bytes 09 01 00 00 give 0x109, the chat message.
    const int id = static_cast<int>(plat::load_le32(buffer));
    net_message* m = nullptr;
    try {
        if (net_message_maker* maker = findmaker(id)) {
            // Below 4096 the id stays in the payload as the type field the system messages read
            // first. For id 4096 a 10-byte buffer passes on 6 bytes, and a 4-byte one passes
            // length 0, which finish does not parse.
            if (id >= 0 && id < 4096)
                m = maker->makemessage(buffer, size);
            else
                m = maker->makemessage(buffer + 4, size - 4);
        }
    } catch (...) {
        m = nullptr;
    }
    // A payload that does not parse also ends here, after finish has logged its own line.
    if (!m)
        uti_log(3,
                "\nnet_message_maker::constructmessage: logic error, I don't know how to (or can't) construct message "
                "ID %d!",
                id);
    return m;
}

int net_message_maker::getidformessage(const net_message* message) {
    if (!message) return 0;
    // The exact runtime class is compared, so an object of a class derived from a registered one
    // is not found.
    const std::type_index type = typeid(*message);
    registry& r = getregistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const auto& [id, maker] : r.makers)
        if (maker->m_type == type) return id;
    return 0;
}

// The makers of the session's own messages live beside the registry, so that whatever links the
// registry links them too (a maker alone in its unit of a static library would be left out).
namespace {
// These ids are all below 4096, so each of these messages is given its whole buffer, id included.
net_message_makerfor<net_message_createplayerorgroup> g_createplayerorgroupmaker(0x003);
net_message_makerfor<net_message_destroyplayerorgroup> g_destroyplayerorgroupmaker(0x005);
net_message_makerfor<net_message_addplayertogroup> g_addplayertogroupmaker(0x007);
net_message_makerfor<net_message_deleteplayerfromgroup> g_deleteplayerfromgroupmaker(0x021);
net_message_makerfor<net_message_sessionlost> g_sessionlostmaker(0x031);
net_message_makerfor<net_message_host> g_hostmaker(0x101);
net_message_makerfor<net_message_setplayerorgroupdata> g_setplayerorgroupdatamaker(0x102);
net_message_makerfor<net_message_setplayerorgroupname> g_setplayerorgroupnamemaker(0x103);
net_message_makerfor<net_message_addgrouptogroup> g_addgrouptogroupmaker(0x105);
net_message_makerfor<net_message_deletegroupfromgroup> g_deletegroupfromgroupmaker(0x106);
net_message_makerfor<net_message_chat> g_chatmaker(0x109);
} // namespace
