#pragma once
#include "checkout/commissions.h"
#include "widgets/dialog_base.h"

class DataGrid;
class QLabel;
class QToolButton;

// 员工提成: divides the commission pool of one bill line among employees.
class TygtcForm : public QvDialog {
    Q_OBJECT
public:
    explicit TygtcForm(QWidget* parent = nullptr);

    struct Result {
        bool confirmed = false;  // closed by 确认退出
        QString names;           // employees with a share, each followed by ";"
    };
    // Opens a split for a line and shows the window modally. On return 临时员工提成 holds the
    // line's shares under the mark, or none when the window was closed without 确认退出.
    Result openSplit(int mode, double pool, double basePrice, const QString& quantityText, const QString& code,
                     const QString& name, int mark, int caller);
    // The callers' form: reads the item by code; an item that is not found or has a pool of 0
    // opens no split (the line has no commission).
    Result openSplitForItem(const QString& code, const QString& name, double basePrice, const QString& quantityText,
                            int mark, int caller);

    const qv::commissions::Split& split() const { return m_split; }

    QLabel* codeLabel;
    QLabel* nameLabel;
    QLabel* priceLabel;
    QLabel* quantityLabel;
    DataGrid* employeesGrid;
    DataGrid* sharesGrid;
    QToolButton* addShareButton;
    QToolButton* removeShareButton;
    QToolButton* doneButton;

    void addShareClicked();
    void removeShareClicked();
    void doneClicked();

protected:
    void done(int r) override;

private:
    void reopenLists();

    qv::commissions::Split m_split;
    Result m_result;
};

extern TygtcForm* ygtcForm;
