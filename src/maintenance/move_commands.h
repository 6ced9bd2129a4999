#pragma once
// The command line's moves between the database file and the server of quorvia.conf:
//   quorvia copy-to-server [FILE] [--key-stdin]   the file (default data/member.zmd) into the server's empty database
//   quorvia copy-to-file FILE [--key-stdin]       the server's database into a new file FILE
// The file's key is [database] file_password of quorvia.conf, or one line read from standard input
// with --key-stdin (never an argument: a command line is visible to every user). Progress goes to
// standard error, the summary to standard output; the exit code is 0 only when the copy is complete.
#include <QStringList>

namespace qv {
// args: what follows the mode's name.
int copyToServerCommand(const QStringList& args);
int copyToFileCommand(const QStringList& args);
}
