#pragma once
#include "members/levels.h"
#include "widgets/dialog_base.h"

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TzjhyxfForm;

// 选择消费商品: the goods browser of the bill window. Lists every item and shows them as a tree by
// category; adds the chosen item with a quantity to the bill, and opens the custom-price window
// on a right click.
class TxzxfspForm : public QvDialog {
    Q_OBJECT
public:
    explicit TxzxfspForm(QWidget* parent = nullptr);
    // 浏览 in the bill window: takes over its rates and totals, shows the browser modally.
    void browse(TzjhyxfForm* bill);

    // The chosen item, empty when none is chosen.
    struct Choice {
        QString code, name;
        double price = 0;
        double rate = 1;
        bool chosen() const { return !code.isEmpty(); }
    };
    const Choice& choice() const { return m_choice; }
    double quantityTotal() const { return m_quantityTotal; }
    double amountTotal() const { return m_amountTotal; }

    QTabWidget* itemsTab;
    QLineEdit* filterEdit;  // 商品编号或名称：
    DataGrid* goodsGrid;    // ADODS_xzxfsp
    QTreeWidget* goodsTree;
    QLineEdit* quantityEdit;  // 消费数目：
    QPushButton* addButton;
    DataGrid* chosenGrid;  // ADODS_tmpxfsp
    QLineEdit* quantityTotalEdit;
    QLineEdit* amountTotalEdit;
    QPushButton* deleteButton;
    QPushButton* returnButton;

    void filterChanged();
    // A press on a list row or a tree node, with the button pressed.
    void rowPressed(Qt::MouseButton button);
    void nodePressed(QTreeWidgetItem* node, Qt::MouseButton button);
    void addClicked();
    void deleteClicked();

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void choose(const QString& code, const QString& name, double price, double minimumRate, bool knownMinimum);
    void customPrice();
    void addToTotals(double quantity, double amount);
    void reloadChosen();

    TzjhyxfForm* m_bill = nullptr;
    qv::Rates m_rates;
    Choice m_choice;
    double m_quantityTotal = 0;
    double m_amountTotal = 0;
};

extern TxzxfspForm* xzxfspForm;
