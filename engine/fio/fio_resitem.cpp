/*
 * Saves an item through a file descriptor and climbs parent links to build its path or find its
 * root.
 */
#include "engine/fio/fio_resitem.h"

#include "engine/fio/fio_diskserializer.h"
#include "engine/fio/fio_resnode.h"

int fio_resitem::save(int fd, bool flatten) const {
    fio_diskserializer out(fd, true);
    return save(out, flatten);
}

uti_string fio_resitem::getpath() const {
    if (!m_parent) return m_name;
    uti_string path = m_parent->getpath();
    // An unnamed root adds no leading separator: key K in node W gives W\K.
    if (path.getlength()) path.appendsz("\\");
    path.append(m_name);
    return path;
}

fio_resnode* fio_resitem::getroot() {
    fio_resitem* item = this;
    while (item->m_parent) item = item->m_parent;
    return item->isnode() ? static_cast<fio_resnode*>(item) : nullptr;
}
