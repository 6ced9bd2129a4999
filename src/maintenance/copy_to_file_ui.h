#pragma once
// 复制到新数据文件 (menu 系统维护, on a server): the server's data into a new encrypted file that a
// person can carry, as "quorvia copy-to-file" does.
class QWidget;

namespace qv::ui {
// Asks for the new file's name, copies with the progress window and shows the outcome.
void copyServerToNewFile(QWidget* parent);
}
