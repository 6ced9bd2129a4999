/* Preloaded into a child that runs one business action: counts the calls into the database
 * library that run statements (sqlite3_step, sqlite3_exec) and kills the process with SIGKILL at
 * call QV_KILL_AT, before the call or, with QV_KILL_AFTER=1, right after it returns. With
 * QV_COUNT_FILE set, the number of calls made is written there at exit, so the driver knows how
 * many boundaries an action has. Only calls after qv_shim_arm() count.
 *
 * File moves count as boundaries too (rename, renameat2, link, linkat, unlink), so that actions
 * that swap database files are killed between their steps.
 *
 * A full disk: with QV_DISK_LEFT=N, files (not standard output or error) may grow by N bytes in all
 * after arming; a write that would grow a file further fails with ENOSPC, as on a filesystem with
 * N bytes free. Writes inside a file's present size take no space and succeed, as they do there.
 *
 * A read-only file: with QV_READ_ONLY set to a path, opening that path (or its journal) for writing
 * fails with EACCES, as for a user without write permission (root included). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

static long g_calls = 0;
/* Counting starts when the child calls qv_shim_arm(), right before the action: opening and keying
 * the file are not boundaries of the action. */
static int g_armed = 0;

void qv_shim_arm(void) { g_armed = 1; }
static long g_killAt = -1;
static int g_after = 0;
static long long g_diskLeft = -1;
/* With QV_TRACE_FILE set, one letter per boundary is written there: 's' for a statement, 'm' for a
 * file moved or linked, 'u' for a file removed, so that the driver can pick the boundaries of a
 * long action. */
static FILE* g_trace = 0;
static char g_kind = 's';

static void write_count(void)
{
    const char* path = getenv("QV_COUNT_FILE");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    fprintf(f, "%ld\n", g_calls);
    fclose(f);
    if (g_trace) fclose(g_trace);
}

__attribute__((constructor)) static void shim_init(void)
{
    const char* at = getenv("QV_KILL_AT");
    if (at) g_killAt = atol(at);
    const char* after = getenv("QV_KILL_AFTER");
    g_after = after && after[0] == '1';
    const char* trace = getenv("QV_TRACE_FILE");
    if (trace) g_trace = fopen(trace, "w");
    const char* left = getenv("QV_DISK_LEFT");
    if (left) g_diskLeft = atoll(left);
    atexit(write_count);
}


static void boundary_before(void)
{
    if (!g_armed) return;
    ++g_calls;
    if (g_trace) fputc(g_kind, g_trace);
    if (!g_after && g_calls == g_killAt) kill(getpid(), SIGKILL);
}

static void boundary_after(void)
{
    if (g_armed && g_after && g_calls == g_killAt) kill(getpid(), SIGKILL);
}

int sqlite3_step(sqlite3_stmt* stmt)
{
    static int (*real)(sqlite3_stmt*) = 0;
    if (!real) real = (int (*)(sqlite3_stmt*))dlsym(RTLD_NEXT, "sqlite3_step");
    boundary_before();
    int rc = real(stmt);
    boundary_after();
    return rc;
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*cb)(void*, int, char**, char**), void* arg, char** err)
{
    static int (*real)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**) = 0;
    if (!real) real = (int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**))dlsym(RTLD_NEXT, "sqlite3_exec");
    boundary_before();
    int rc = real(db, sql, cb, arg, err);
    boundary_after();
    return rc;
}

/* Takes the growth of writing n bytes at off from the space left; returns 0 when it does not fit. */
static int take_space(int fd, size_t n, long long off)
{
    if (!g_armed || g_diskLeft < 0 || fd <= 2) return 1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
    long long growth = off + (long long)n - (long long)st.st_size;
    if (growth <= 0) return 1;
    if (growth > g_diskLeft) return 0;
    g_diskLeft -= growth;
    return 1;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off)
{
    static ssize_t (*real)(int, const void*, size_t, off_t) = 0;
    if (!real) real = (ssize_t (*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    if (!take_space(fd, n, off)) { errno = ENOSPC; return -1; }
    return real(fd, buf, n, off);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off)
{
    static ssize_t (*real)(int, const void*, size_t, off_t) = 0;
    if (!real) real = (ssize_t (*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    if (!take_space(fd, n, off)) { errno = ENOSPC; return -1; }
    return real(fd, buf, n, off);
}

ssize_t write(int fd, const void* buf, size_t n)
{
    static ssize_t (*real)(int, const void*, size_t) = 0;
    if (!real) real = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (!take_space(fd, n, (long long)lseek(fd, 0, SEEK_CUR))) { errno = ENOSPC; return -1; }
    return real(fd, buf, n);
}

static int refused_for_writing(const char* path, int flags)
{
    const char* ro = getenv("QV_READ_ONLY");
    if (!ro || !path || (flags & (O_WRONLY | O_RDWR)) == 0) return 0;
    return strncmp(path, ro, strlen(ro)) == 0;
}

/* open and open64 differ only in the function they pass on to. */
#define QV_OPEN_REFUSING_WRITES(name)                                      \
    int name(const char* path, int flags, ...)                             \
    {                                                                      \
        static int (*real)(const char*, int, ...) = 0;                     \
        if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name); \
        mode_t mode = 0;                                                   \
        if (flags & O_CREAT) {                                             \
            va_list ap;                                                    \
            va_start(ap, flags);                                           \
            mode = (mode_t)va_arg(ap, int);                                \
            va_end(ap);                                                    \
        }                                                                  \
        if (refused_for_writing(path, flags)) {                            \
            errno = EACCES;                                                \
            return -1;                                                     \
        }                                                                  \
        return real(path, flags, mode);                                    \
    }

QV_OPEN_REFUSING_WRITES(open)
QV_OPEN_REFUSING_WRITES(open64)

#define QV_FILE_BOUNDARY(ret, name, kind, params, args)                    \
    ret name params                                                        \
    {                                                                      \
        static ret(*real) params = 0;                                      \
        if (!real) real = (ret(*) params)dlsym(RTLD_NEXT, #name);          \
        g_kind = kind;                                                     \
        boundary_before();                                                 \
        g_kind = 's';                                                      \
        ret rc = real args;                                                \
        boundary_after();                                                  \
        return rc;                                                         \
    }

QV_FILE_BOUNDARY(int, rename, 'm', (const char* a, const char* b), (a, b))
QV_FILE_BOUNDARY(int, renameat2, 'm', (int fa, const char* a, int fb, const char* b, unsigned int flags), (fa, a, fb, b, flags))
QV_FILE_BOUNDARY(int, link, 'm', (const char* a, const char* b), (a, b))
QV_FILE_BOUNDARY(int, linkat, 'm', (int fa, const char* a, int fb, const char* b, int flags), (fa, a, fb, b, flags))
QV_FILE_BOUNDARY(int, unlink, 'u', (const char* a), (a))
