#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class DataGrid;
class DateEdit;
class PickList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;

// 会员基本信息: registers a member (add mode) or edits one (modify mode).
class ThyxxForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThyxxForm(QWidget* parent = nullptr);

    // Add mode (添加会员 of the member list and of the cashier front).
    void openAdd();
    // Modify mode for this member: the walk-in member is refused; nothing when the member is gone.
    void openModify(const QString& card);
    bool isAdding() const { return m_adding; }
    const QString& photoPath() const { return m_photoPath; }

    QTabWidget* PageControl1;  // 详细信息, 到期提醒, 该会员的计次项目

    // 详细信息
    QLineEdit* CardEdit;        // 会员卡号
    QLineEdit* NameEdit;        // 会员姓名
    QComboBox* LevelCombo;      // 会员等级
    QLineEdit* PasswordEdit;    // 会员密码
    QLineEdit* ConfirmEdit;     // 确认密码
    QComboBox* ModeCombo;       // 优惠方式
    QLabel* ModeLabel;          // the chosen mode's 优惠说明
    QLineEdit* PointsEdit;      // 会员积分
    QLineEdit* DiscountEdit;    // 会员折扣 (read-only)
    AmountEdit* DepositEdit;    // 储值金额
    QCheckBox* ExpiryCheck;     // 有效日期到
    DateEdit* ExpiryDate;
    QCheckBox* AutoUpgradeCheck;  // 此卡根据积分自动升级
    QCheckBox* UsableCheck;     // 会员状态为可用
    QLineEdit* RemarkEdit;      // 备注
    QComboBox* SexCombo;        // 会员性别
    DateEdit* BirthDate;        // 出生日期
    QLineEdit* OccupationEdit;  // 单位职业
    QLineEdit* MobileEdit;      // 移动电话
    QLineEdit* PhoneEdit;       // 固定电话
    QLineEdit* EmailEdit;       // 电子邮件
    QComboBox* IdKindCombo;     // 证件类型
    QLineEdit* IdNumberEdit;    // 证件号码
    QLineEdit* AddressEdit;     // 联系地址
    QLineEdit* OtherEdit;       // 其它信息
    DateEdit* JoinDate;         // 加入日期
    QLineEdit* IntroducerEdit;  // 介绍人 (read-only)
    QPushButton* FindIntroducer;   // 查找
    QPushButton* ClearIntroducer;  // 清除
    QLabel* Image1;             // the photo frame
    QMenu* PhotoMenu;           // 浏览 / 放大 / 清除
    QAction* PhotoBrowse;
    QAction* PhotoEnlarge;
    QAction* PhotoClear;
    PickList* IntroducerList;   // ADODS_jsrxx

    // 到期提醒
    DataGrid* DueGrid;
    QPushButton* DueAdd;
    QPushButton* DueModify;
    QPushButton* DueDelete;

    // 该会员的计次项目
    DataGrid* CountGrid;
    QPushButton* CountAdd;
    QPushButton* CountModify;
    QPushButton* CountDelete;

    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消

    void LevelComboChange();
    void ModeComboChange();
    void FindIntroducerClick();
    void IntroducerSearchChange();
    void IntroducerPicked();
    void ClearIntroducerClick();
    void PhotoBrowseClick();
    void PhotoEnlargeClick();
    void PhotoClearClick();
    void Image1DblClick();
    void DueAddClick();
    void DueModifyClick();
    void DueDeleteClick();
    void CountAddClick();
    void CountModifyClick();
    void CountDeleteClick();
    void BitBtn1Click();

protected:
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void fillDropDowns();
    void setPhoto(const QString& path);
    bool cardForDueDates(QString* card);

    bool m_adding = true;
    QString m_photoPath;
};

extern ThyxxForm* hyxxForm;
