#pragma once
// The data-service settings dialog: chooses the folder of recorded data the
// replay client reads. It asks for and keeps no key or password.
#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace konshu::gui {

class JvLinkSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  JvLinkSettingsDialog(const QString& current, QWidget* parent);
  QString chosenFolder() const;

  // Shows the dialog modally; the chosen folder, or nullopt when cancelled.
  static std::optional<std::string> Choose(QWidget* parent, const std::string& current);

 private slots:
  void Browse();
  void UpdateOk();

 private:
  QLineEdit* folder_;
  QPushButton* ok_;
};

}  // namespace konshu::gui
