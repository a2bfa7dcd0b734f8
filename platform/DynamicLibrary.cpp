/*
 * Keeps at most one dlopen handle: Load closes the previous one first, so a failed Load leaves
 * nothing open.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

DynamicLibrary::~DynamicLibrary()
{
    Unload();
}

bool DynamicLibrary::Load(const std::string& name)
{
    Unload();
    m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        // dlerror may return null, which must not reach a std::string.
        const char* error = dlerror();
        m_error = error ? error : "unknown error";
        return false;
    }
    m_error.clear();
    return true;
}

void DynamicLibrary::Unload()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}
