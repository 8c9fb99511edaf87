#pragma once
#include <typeindex>

#include "engine/net/net_message.h"
#include "engine/uti/uti_string.h"

// Builds the messages of one id from received bytes and tells the sender which id a message
// has. One maker object of each kind lives for the whole run and registers itself in one
// process-wide registry, ordered by id; the first maker of an id keeps it.
class net_message_maker {
public:
    explicit net_message_maker(int id);
    net_message_maker(const net_message_maker&) = delete;
    net_message_maker& operator=(const net_message_maker&) = delete;
    // Gives the id up when this maker holds it (makers of tests come and go).
    virtual ~net_message_maker();

    // A new message of this maker's class, deserialised from (data, length) only when both are
    // non-zero; null when it cannot be made or its payload does not parse (after a log line).
    virtual net_message* makemessage(const unsigned char* data, int length) = 0;

    int getid() const { return m_id; }
    const uti_string& getclassname() const { return m_classname; }

    // A message from a received buffer: an id below 4096 hands the whole buffer to its maker,
    // any other the bytes after the 4-byte id. Null, after a log line, for a buffer shorter than
    // its id, an id without a maker, or a message that cannot be made.
    static net_message* constructmessage(const unsigned char* buffer, int size);
    // The id of the first registered maker (in id order) whose messages are of the message's
    // class; 0 when none is.
    static int getidformessage(const net_message* message);

protected:
    // Each maker's constructor calls this once it can make messages: it builds a sample through
    // the maker registered for its id and learns that message's class.
    void learnclass();
    // Deserialises a new message (when data and length are both non-zero) or deletes it; what
    // every makemessage does after new.
    static net_message* finish(net_message* message, const unsigned char* data, int length);

private:
    uti_string m_classname;
    std::type_index m_type = typeid(void);
    int m_id;
};

// The maker of one message class T (default-constructible), for an id.
template <class T>
class net_message_makerfor : public net_message_maker {
public:
    explicit net_message_makerfor(int id) : net_message_maker(id) { learnclass(); }
    net_message* makemessage(const unsigned char* data, int length) override {
        net_message* m = nullptr;
        try {
            m = new T();
        } catch (...) {
            return finish(nullptr, nullptr, 0);
        }
        return finish(m, data, length);
    }
};
