// Linked into the test programs of the thread build only.
//
// Qt starts a child process (QProcess) with clone(CLONE_VM | CLONE_VFORK):
// the child runs in the parent's memory until it executes the program. The
// thread checker's clone interceptor takes every clone for a fork and runs
// its after-fork bookkeeping in the child, that is, on the parent's own
// state; from then on it misses the parent's synchronisation and reports
// races that are none (a mutex hand-over reported as unordered). Clones that
// share memory are therefore passed straight to the C library, as a vfork
// needs; the others still go through the checker.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list more;
    va_start(more, arg);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    using Clone = int (*)(int (*)(void*), void*, int, void*, pid_t*, void*, pid_t*);
    static const Clone libraryClone
        = reinterpret_cast<Clone>(dlsym(dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD), "clone"));
    static const Clone checkedClone = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return ((flags & CLONE_VM) ? libraryClone : checkedClone)(fn, stack, flags, arg, parentTid, tls, childTid);
}
