#pragma once
// The shaped buttons of the main window and the statistics hub, with their hover colours:
// at rest RGB(160,200,10) with a red caption; under the mouse red with a lime caption.
#include <QPushButton>

class ShapeButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShapeButton(const QString& caption = {}, QWidget* parent = nullptr);
    bool isHot() const { return m_hot; }
    QColor faceColour() const;
    QColor captionColour() const;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_hot = false;
};
