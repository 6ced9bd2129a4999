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

    QTabWidget* pagesTab;

    // 详细信息
    QLineEdit* cardEdit;
    QLineEdit* nameEdit;
    QComboBox* levelCombo;
    QLineEdit* passwordEdit;
    QLineEdit* confirmEdit;
    QComboBox* modeCombo;
    QLabel* modeLabel;
    QLineEdit* pointsEdit;
    QLineEdit* discountEdit;
    AmountEdit* depositEdit;
    QCheckBox* expiryCheck;
    DateEdit* expiryEdit;
    QCheckBox* autoUpgradeCheck;
    QCheckBox* usableCheck;
    QLineEdit* remarkEdit;
    QComboBox* sexCombo;
    DateEdit* birthEdit;
    QLineEdit* occupationEdit;
    QLineEdit* mobileEdit;
    QLineEdit* phoneEdit;
    QLineEdit* emailEdit;
    QComboBox* idKindCombo;
    QLineEdit* idNumberEdit;
    QLineEdit* addressEdit;
    QLineEdit* otherEdit;
    DateEdit* joinedEdit;
    QLineEdit* introducerEdit;
    QPushButton* findIntroducerButton;
    QPushButton* clearIntroducerButton;
    QLabel* photoLabel;
    QMenu* photoMenu;
    QAction* browsePhotoAction;
    QAction* enlargePhotoAction;
    QAction* clearPhotoAction;
    PickList* introducerList;

    // 到期提醒
    DataGrid* dueGrid;
    QPushButton* addDueButton;
    QPushButton* modifyDueButton;
    QPushButton* deleteDueButton;

    // 该会员的计次项目
    DataGrid* countGrid;
    QPushButton* addCountButton;
    QPushButton* modifyCountButton;
    QPushButton* deleteCountButton;

    QPushButton* okButton;
    QPushButton* cancelButton;

    void levelChanged();
    void modeChanged();
    void findIntroducerClicked();
    void introducerSearchChanged();
    void IntroducerPicked();
    void clearIntroducerClicked();
    void browsePhotoClicked();
    void enlargePhotoClicked();
    void clearPhotoClicked();
    void photoDoubleClicked();
    void addDueClicked();
    void modifyDueClicked();
    void deleteDueClicked();
    void addCountClicked();
    void modifyCountClicked();
    void deleteCountClicked();
    void saveClicked();

protected:
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void fillDropDowns();
    void setPhoto(const QString& path);
    bool cardForDueDates(QString* card);

    bool m_adding = true;
    // The points the window showed when it opened the member: a save writes only the change made
    // here, so points another till added meanwhile are kept.
    int m_shownPoints = 0;
    QString m_photoPath;
};

extern ThyxxForm* hyxxForm;
