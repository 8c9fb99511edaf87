#pragma once
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"

// Reader and writer over a runtime file handle. An attached adapter never closes the handle
// on destruction (its owner does); close() always closes it.
class fio_diskserializer : public fio_writer, public fio_reader {
public:
    fio_diskserializer() = default;
    fio_diskserializer(int handle, bool attached) : m_handle(handle), m_attached(attached) {}
    fio_diskserializer(const fio_diskserializer&) = delete;
    fio_diskserializer& operator=(const fio_diskserializer&) = delete;
    ~fio_diskserializer();

    // The bytes written (all of them), or -1.
    int write(const void* buffer, int length) override;
    // The bytes read (fewer only at the end of the file), or -1 on an error.
    int read(void* buffer, int length) override;
    // From the end: end + offset. The new position, or -1.
    int seek(int offset, int whence) override;
    // Closes the handle; the adapter is then closed (handle -1). 0, or -1.
    int close();

    int gethandle() const { return m_handle; }
    bool isattached() const { return m_attached; }

private:
    int m_handle = -1;
    bool m_attached = false;
};
