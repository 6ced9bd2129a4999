#pragma once
#include "widgets/dialog_base.h"

class DataGrid;
class QLineEdit;
class QPushButton;
class QTabWidget;

// 会员计次充值: the member's count items and new ones entered in the work table 临时计次充值.
class ThyjcczForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThyjcczForm(QWidget* parent = nullptr);
    // Fills the labels, opens the member's items, empties the work table and shows the first tab.
    // The card's state is not checked. True when new items were saved.
    bool openFor(const QString& card);

    QTabWidget* PageControl1;
    QLineEdit* Edit1;  // 会员卡号
    QLineEdit* Edit2;  // 会员姓名
    QLineEdit* Edit3;  // 优惠方式
    DataGrid* DBGrid1;     // 该会员已经存在的计次项目 (ADOQ_hyjcxx)
    QPushButton* BitBtn1;  // 添加新的计次项目
    QPushButton* BitBtn2;  // 添加
    QPushButton* BitBtn3;  // 修改
    QPushButton* BitBtn4;  // 删除
    QPushButton* BitBtn5;  // 保存
    DataGrid* DBGrid2;     // 临时计次充值 (ADODS_tmpjccz)

    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();

protected:
    void done(int r) override;

private:
    QString m_card;
};

extern ThyjcczForm* hyjcczForm;
