/* Preloaded into a child that runs one business action: counts the calls into the database
 * library that run statements (sqlite3_step, sqlite3_exec) and kills the process with SIGKILL at
 * call QV_KILL_AT, before the call or, with QV_KILL_AFTER=1, right after it returns. With
 * QV_COUNT_FILE set, the number of calls made is written there at exit, so the driver knows how
 * many boundaries an action has. Only calls after qv_shim_arm() count. */
#define _GNU_SOURCE
#include <dlfcn.h>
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

static void write_count(void)
{
    const char* path = getenv("QV_COUNT_FILE");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    fprintf(f, "%ld\n", g_calls);
    fclose(f);
}

__attribute__((constructor)) static void shim_init(void)
{
    const char* at = getenv("QV_KILL_AT");
    if (at) g_killAt = atol(at);
    const char* after = getenv("QV_KILL_AFTER");
    g_after = after && after[0] == '1';
    atexit(write_count);
}

static void boundary_before(void)
{
    if (!g_armed) return;
    ++g_calls;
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
