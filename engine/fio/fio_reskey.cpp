/*
 * Writes and reads a key's typed value, which stays text in memory and is converted to and from an
 * integer at the stream.
 */
#include "engine/fio/fio_reskey.h"

#include <cstdlib>

#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"

namespace {
const char kref[] = "~REF:";
}

uti_string fio_reskey::getrefpath() const {
    int at = m_value.find(kref);
    // The prefix has 5 characters, so "~REF:a.brx" gives "a.brx".
    return at < 0 ? uti_string() : m_value.mid(at + 5);
}

int fio_reskey::save(fio_writer& w, bool flatten) const {
    if (w.writeint(m_type) < 0 || w.writestring(m_name) < 0) return -1;
    if (isinttype(m_type)) return w.writeint(std::atoi(m_value.c_str())) < 0 ? -1 : 0;
    if (!isstringtype(m_type)) return 0;
    uti_string v = m_value;
    // Values with a reference prefix are written unchanged, so the skin name survives. Otherwise
    // "d\a.b" becomes "d_a_b.WIN" as a window reference and "d_a.b" as another file reference.
    if (flatten && m_type >= FIO_KEY_WINDOWREF && v.find(kref) < 0) {
        // A path becomes a plain entry name, so everything can be packed into one archive.
        v.replace("\\", "_");
        v.replace(":", "_");
        if (m_type == FIO_KEY_WINDOWREF) {
            v.replace(".", "_");
            v.appendsz(".WIN");
        }
    }
    return w.writestring(v) < 0 ? -1 : 0;
}

int fio_reskey::load(fio_reader& r, bool) {
    if (isinttype(m_type)) {
        int v = 0;
        if (r.readint(v) < 0) return -2;
        m_value.format("%d", v);
        return 0;
    }
    if (isstringtype(m_type)) return r.readstring(m_value) < 0 ? -2 : 0;
    return 0;
}
