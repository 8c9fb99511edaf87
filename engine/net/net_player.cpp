/*
 * Fills a listed player from its creation message, which keeps just one name for both fields.
 */
#include "engine/net/net_player.h"

#include "engine/net/net_message_createplayerorgroup.h"

void net_player::setfrommessage(const net_message_createplayerorgroup& message) {
    m_id = message.getplayerid();
    m_shortname = message.getname();
    m_longname = message.getname();
    m_local = false;
}
