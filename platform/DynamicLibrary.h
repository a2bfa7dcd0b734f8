#pragma once

#include <string>

// A shared library loaded at run time (dlopen); unloaded when the object goes.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads by name (system search) or by path; false with ErrorText() set on failure.
    bool Load(const std::string& name);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    // The address of an exported symbol, or nullptr.
    void* Symbol(const char* name) const;
    const std::string& ErrorText() const { return m_error; }

    template <typename F>
    F Function(const char* name) const
    {
        return reinterpret_cast<F>(Symbol(name));
    }

private:
    void* m_handle = nullptr;
    std::string m_error;
};
