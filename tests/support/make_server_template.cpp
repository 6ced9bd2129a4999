// Makes the template database of a server test run (the CTest fixture Server.Template): every
// server test copies its database from it.
#include "support/test_db.h"

#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        qv::test::makeServerTemplate();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "server test template not made: %s\n", e.what());
        return 1;
    }
    std::printf("server test template made\n");
    return 0;
}
