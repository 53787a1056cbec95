/*
 * Puts requests for message boxes and text inputs in a queue and shows them to the player one
 * dialog at a time. A request goes through enqueue() to showNext(), which builds its dialog and
 * opens it without blocking; the dialog's finished signal leads to finish(), which sends the
 * answer under the request's handle and moves on to the next request. m_current marks the dialog
 * whose answer still counts, and clearing it is how forgetHandle() silences one.
 */
#include "DesktopNativeHost.h"

#include <QDesktopServices>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <QWindow>
#include <QtDebug>
#include <algorithm>

DesktopNativeHost::DesktopNativeHost(QWindow *gameWindow)
    : m_window(gameWindow)
{
}

DesktopNativeHost::~DesktopNativeHost()
{
    m_queue.clear();
    // The dialogs are made without a parent, so the open one has to be deleted here. The QPointer
    // reads null if it is already gone, and deleting null does nothing.
    delete m_current.data();
}

void DesktopNativeHost::displayMessageBox(qint64 handle, const QString &title, const QString &description, int buttons)
{
    enqueue({false, handle, title, description, QString(), QString(), buttons});
}

void DesktopNativeHost::displayTextInput(qint64 handle, const QString &title, const QString &description,
                                         const QString &placeholder, const QString &text)
{
    enqueue({true, handle, title, description, placeholder, text, 0});
}

void DesktopNativeHost::enqueue(const Request &request)
{
    m_queue.push_back(request);
    if (!m_current)
        showNext();
}

QDialog *DesktopNativeHost::createDialog(const Request &request)
{
    if (request.textInput) {
        auto *input = new QInputDialog;
        input->setWindowTitle(request.title);
        input->setLabelText(request.description);
        input->setTextValue(request.text);
        if (auto *edit = input->findChild<QLineEdit *>())
            edit->setPlaceholderText(request.placeholder);
        return input;
    }
    auto *box = new QMessageBox;
    box->setWindowTitle(request.title);
    box->setText(request.title);
    box->setInformativeText(request.description);
    // A count of 2 gives Ok and Cancel; 1, 0 or a negative count gives Ok alone.
    box->setStandardButtons(request.buttons > 1 ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    return box;
}

void DesktopNativeHost::showNext()
{
    if (m_queue.empty())
        return;
    const Request request = m_queue.front();
    m_queue.pop_front();
    QDialog *dialog = createDialog(request);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->winId(); // makes the window handle the transient parent is set on
    // The transient parent is set before open(), since window modality blocks the windows above
    // the dialog in that chain. The QPointer is null if the game window has been destroyed.
    if (m_window && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(m_window);
    m_current = dialog;
    m_currentHandle = request.handle;
    // The lambda keeps its own copy of the request, because the queue entry is gone by the time
    // the player answers.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, request, dialog](int result) {
        // A message box finishes with the button it was closed with, not with Accepted.
        bool accepted = result == QDialog::Accepted;
        // Ok has AcceptRole and Cancel has RejectRole, so a box closed with Cancel or with no
        // button counts as not accepted.
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            accepted = box->clickedButton() && box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
        finish(request, dialog, accepted);
    });
    dialog->open();
}

void DesktopNativeHost::finish(const Request &request, QDialog *dialog, bool accepted)
{
    // forgetHandle() clears m_current before it closes the dialog, so the finished signal of a
    // forgotten dialog stops here and no answer is sent.
    if (m_current != dialog)
        return;
    m_current = nullptr;
    m_currentHandle = 0;
    if (request.textInput)
        answerTextInput(request.handle, accepted, static_cast<QInputDialog *>(dialog)->textValue());
    else
        answerMessageBox(request.handle, accepted);
    showNext();
}

void DesktopNativeHost::forgetHandle(qint64 handle)
{
    // Waiting requests go first, so that the showNext() below cannot bring up another dialog for
    // the same handle.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [handle](const Request &request) { return request.handle == handle; }),
                  m_queue.end());
    if (m_current && m_currentHandle == handle) {
        QDialog *dialog = m_current;
        m_current = nullptr;
        dialog->close();
        showNext();
    }
}

void DesktopNativeHost::openUrl(const QString &url)
{
    if (!QDesktopServices::openUrl(QUrl(url)))
        qWarning("DesktopNativeHost: no application opened the URL");
}

void DesktopNativeHost::vibrate()
{
    qDebug("DesktopNativeHost: vibrate (a desktop cannot)");
}

void DesktopNativeHost::setDisplaySleepEnabled(bool enabled)
{
    qDebug() << "DesktopNativeHost: display sleep enabled:" << enabled;
}
