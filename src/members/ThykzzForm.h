#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class PickList;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 会员卡转帐: moves stored value from the highlighted card to a card chosen by its number.
class ThykzzForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThykzzForm(QWidget* parent = nullptr);
    // Checks the source card, fills the window and shows it.
    void openFor(const QString& card);

    // 会员卡信息 (source)
    QLineEdit* Edit1;  // 会员卡号
    QLineEdit* Edit2;  // 会员姓名
    QLineEdit* Edit3;  // 卡内余额
    QLineEdit* Edit4;  // 累计消费
    QLineEdit* Edit5;  // 转入会员卡号 search box
    QPushButton* BitBtn3;  // 查询
    QRadioButton* RadioButton1;  // 全部金额
    QRadioButton* RadioButton2;  // 指定金额
    AmountEdit* Edit6;           // 转入金额
    // 转入卡信息 (target)
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QLineEdit* Edit10;
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消
    PickList* MemberList;  // ADODS_zrhy

    void BitBtn3Click();
    void MemberListPicked();
    void MemberListCancelled();
    void BitBtn1Click();

protected:
    void done(int r) override;

private:
    QString m_source;
    double m_sourceBalance = 0;
    QString m_target;
};

extern ThykzzForm* hykzzForm;
