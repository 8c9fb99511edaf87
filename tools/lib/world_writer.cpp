/*
 * Turns the nodes, links and texts into the graph entry and the whole world archive. The graph is
 * built anew on each call, so later changes to the public lists show in the next archive.
 */
#include "tools/lib/world_writer.h"

namespace mtools {

int WorldWriter::add_node(const Node& n) {
    nodes.push_back(n);
    return static_cast<int>(nodes.size()) - 1;
}

// Links are written as bare positions in the node list, so reordering nodes would redirect them.
Bytes WorldWriter::graph_bytes() const {
    Bytes out;
    put_int(out, static_cast<int32_t>(nodes.size()));
    static const uint8_t reserved[64] = {};
    for (const Node& n : nodes) {
        put_int(out, n.x);
        put_int(out, n.y);
        put_string(out, n.label);
        put_string(out, n.levelfile);
        put_int(out, n.kind);
        put_int(out, n.flags);
        put_bytes(out, reserved, sizeof reserved);
    }
    put_int(out, static_cast<int32_t>(links.size()));
    for (const Link& l : links) {
        put_int(out, l.a);
        put_int(out, l.b);
    }
    // All six are written; an unset one is just a zero length.
    for (const std::string& t : texts) put_string(out, t);
    return out;
}

ArchiveWriter WorldWriter::archive() const {
    ArchiveWriter a;
    a.add("medit.tmp", graph_bytes());
    for (size_t i = 0; i < entries_.count(); ++i) a.add(entries_.name(i), entries_.data(i));
    return a;
}

} // namespace mtools
