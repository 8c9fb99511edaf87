#pragma once

#include "engine/net/net_message_chat.h"
#include "engine/net/net_serviceprovider.h"
#include "engine/net/net_session.h"
#include "engine/uti/uti_string.h"

// The one string member the lists and the chat show: a chat message's text, a session's name,
// a provider's short name.
inline const uti_string& uti_getstringmember(const net_message_chat& m) { return m.gettext(); }
inline const uti_string& uti_getstringmember(const net_session& s) { return s.m_name; }
inline const uti_string& uti_getstringmember(const net_serviceprovider& p) { return p.m_shortname; }
