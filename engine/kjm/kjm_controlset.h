#pragma once
#include <memory>
#include <vector>

#include "engine/kjm/kjm_control.h"
#include "engine/uti/uti_string.h"

class fio_reader;
class fio_writer;
class kjm_manager;

// A named list of bindings tied to the input manager. Its owner refreshes it once per frame,
// after the manager has read the devices, and then reads each binding's value.
//
// Stored form: name (string), binding count (int32), then per binding device type (1 byte),
// device index (int32), sub type (1 byte), code (int32) and action name (string).
class kjm_controlset {
public:
    kjm_controlset() = default;
    ~kjm_controlset() = default;
    kjm_controlset(const kjm_controlset&) = delete;
    kjm_controlset& operator=(const kjm_controlset&) = delete;

    const uti_string& getname() const { return m_name; }
    void setname(const uti_string& name) { m_name = name; }
    kjm_manager* getmanager() const { return m_manager; }
    void setmanager(kjm_manager* manager) { m_manager = manager; }

    // The index of the new binding; -1 when it cannot be made.
    int addcontrol(const uti_string& name, int devicetype, int deviceindex, int subtype, int code);
    // Null for an index outside 0..count-1.
    kjm_control* getcontrol(int index) const;
    int getcount() const { return static_cast<int>(m_controls.size()); }
    int clear();
    // Replaces the bindings with copies of the other set's (the name and manager stay).
    // 0; -1 when a binding could not be made.
    int copyfrom(const kjm_controlset& other);
    // Evaluates every binding. -1 without a manager; 0 when a binding has an unknown device
    // type (its value is 0); else 1.
    int refresh();

    // 0; -1 when writing fails.
    int save(fio_writer& w) const;
    int save(int fd) const;
    // Clears, then reads the stored form. 0; -1 when the count is negative or the data ends
    // inside a binding (the bindings read whole are kept).
    int load(fio_reader& r);
    int load(int fd);

private:
    uti_string m_name;
    kjm_manager* m_manager = nullptr;
    std::vector<std::unique_ptr<kjm_control>> m_controls;
};
