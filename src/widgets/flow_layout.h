#pragma once
// A row of controls that wraps onto further lines when the window is too narrow for it, so that a
// window can shrink to a small screen; with room enough it is one row, as a box layout would be.
#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    // A fixed gap before the next item.
    void addSpacing(int size);
    // The items after it on its line are pushed to the line's right end.
    void addStretch();
    // Items that stay together on one line (a caption and its field); the layout becomes a child.
    void addGroup(QLayout* group);
    // A caption and its field as a group.
    void addCaptioned(QWidget* caption, QWidget* field);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool testOnly) const;
    int hSpace() const;
    int vSpace() const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};
