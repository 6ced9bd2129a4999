#pragma once
// The program's file dialogs: Qt's own dialog (the same on every desktop, its captions from the
// Chinese translation), with the folder list shown in Chinese: "文件夹" and "PDF 文件" as the
// type, sizes in 字节/KB/MB and dates as yyyy-MM-dd HH:mm, whatever language the computer is set to.
class QFileDialog;

namespace qv::ui {
void prepareFileDialog(QFileDialog& dialog);
} // namespace qv::ui
