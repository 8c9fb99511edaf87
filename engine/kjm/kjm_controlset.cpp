/*
 * Keeps a list of bindings and moves it between memory, another set and a stream. copyfrom and
 * load both empty the list and rebuild it through addcontrol, so a failure halfway leaves the
 * bindings made so far. refresh brings the manager's current device state into the bindings, and
 * the values then stay until the next refresh. save and load must visit the same fields in the
 * same order, since the stream carries no field marks.
 */
#include "engine/kjm/kjm_controlset.h"

#include <exception>

#include "engine/fio/fio_diskserializer.h"
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"

namespace {

// Any result other than 1 is a failure, the end of the data included.
bool readbyte(fio_reader& r, uint8_t& b) { return r.read(&b, 1) == 1; }

} // namespace

int kjm_controlset::addcontrol(const uti_string& name, int devicetype, int deviceindex, int subtype, int code) {
    // A failed allocation becomes -1 here, so callers can test the result instead of catching.
    try {
        m_controls.push_back(std::make_unique<kjm_control>(name, devicetype, deviceindex, subtype, code));
    } catch (const std::exception&) {
        uti_log(1, "\nkjm_controlset::addcontrol: can't add \"%s\".", name.c_str());
        return -1;
    }
    return getcount() - 1;
}

kjm_control* kjm_controlset::getcontrol(int index) const {
    if (index < 0 || index >= getcount()) return nullptr;
    return m_controls[static_cast<size_t>(index)].get();
}

int kjm_controlset::clear() {
    m_controls.clear();
    return 0;
}

int kjm_controlset::copyfrom(const kjm_controlset& other) {
    if (&other == this) return 0; // clearing first would lose everything
    clear();
    for (const auto& c : other.m_controls)
        if (addcontrol(c->getname(), c->getdevicetype(), c->getdeviceindex(), c->getsubtype(), c->getcode()) < 0)
            return -1;
    return 0;
}

int kjm_controlset::refresh() {
    if (!m_manager) return -1;
    int result = 1;
    for (const auto& c : m_controls) {
        const int type = c->getdevicetype();
        // KJM_UNBOUND fails this test too: a set with one unbound action returns 0, though its
        // other bindings are still evaluated.
        if (type != KJM_JOYSTICK && type != KJM_MOUSE && type != KJM_KEYBOARD) {
            c->setvalue(0);
            result = 0;
            continue;
        }
        c->evaluate(m_manager);
    }
    return result;
}

int kjm_controlset::save(fio_writer& w) const {
    bool ok = w.writestring(m_name) >= 0 && w.writeint(getcount()) >= 0;
    // ok ends the loop at the first failed write; what was written before stays in the stream.
    for (size_t i = 0; ok && i < m_controls.size(); ++i) {
        const kjm_control& c = *m_controls[i];
        const uint8_t type = c.getdevicetype(), sub = c.getsubtype();
        ok = w.write(&type, 1) >= 0 && w.writeint(c.getdeviceindex()) >= 0 && w.write(&sub, 1) >= 0 &&
             w.writeint(c.getcode()) >= 0 && w.writestring(c.getname()) >= 0;
    }
    if (!ok) {
        uti_log(1, "\nkjm_controlset::save: can't write \"%s\".", m_name.c_str());
        return -1;
    }
    return 0;
}

int kjm_controlset::save(int fd) const {
    fio_diskserializer out(fd, true);
    return save(out);
}

int kjm_controlset::load(fio_reader& r) {
    // The old bindings go before anything is read, so even a missing name or count leaves an empty
    // set.
    clear();
    int count = 0;
    if (r.readstring(m_name) < 0 || r.readint(count) < 0) {
        uti_log(1, "\nkjm_controlset::load: no name and count.");
        return -1;
    }
    if (count < 0) {
        uti_log(1, "\nkjm_controlset::load: bad binding count %d.", count);
        return -1;
    }
    // Record by record: a count larger than the data stops at the end of the data.
    for (int i = 0; i < count; ++i) {
        uint8_t type = 0, sub = 0;
        int index = 0, code = 0;
        uti_string name;
        if (!readbyte(r, type) || r.readint(index) < 0 || !readbyte(r, sub) || r.readint(code) < 0 ||
            r.readstring(name) < 0) {
            uti_log(1, "\nkjm_controlset::load: the data ends inside binding %d of %d.", i, count);
            return -1;
        }
        // The device type is not checked: an unknown one is kept, and refresh gives it 0.
        if (addcontrol(name, type, index, sub, code) < 0) return -1;
    }
    return 0;
}

int kjm_controlset::load(int fd) {
    fio_diskserializer in(fd, true);
    return load(in);
}
