/*
 * Both kinds of dialog become a Request and pass through receive(), which logs it and decides
 * under the mutex whether it gets a scripted answer, waits or is rejected. Answers leave through
 * deliver() once the mutex is released. The mutex covers the request log, the script and the
 * waiting queue; the records of URLs, vibrations and display sleep are written without it.
 */
#include "ScriptedNativeHost.h"

#include <QMutexLocker>
#include <algorithm>
#include <QtDebug>
#include <optional>

void ScriptedNativeHost::scriptAnswer(bool accepted, const QString &enteredText)
{
    QMutexLocker lock(&m_mutex);
    m_script.push_back({accepted, enteredText});
}

void ScriptedNativeHost::displayMessageBox(qint64 handle, const QString &title, const QString &description,
                                           int buttons)
{
    receive({Request::MessageBox, handle, title, description, QString(), QString(), buttons});
}

void ScriptedNativeHost::displayTextInput(qint64 handle, const QString &title, const QString &description,
                                          const QString &placeholder, const QString &text)
{
    receive({Request::TextInput, handle, title, description, placeholder, text, 0});
}

void ScriptedNativeHost::receive(const Request &request)
{
    // Still empty after the locked block when the request was put in m_pending. The answer is
    // delivered outside the block because QMutex is not recursive: an answer that led straight to
    // another dialog would otherwise deadlock here.
    std::optional<Answer> answer;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        if (!m_script.empty()) {
            answer = m_script.front();
            m_script.pop_front();
        } else if (m_holdUnscripted) {
            m_pending.push_back(request);
        } else {
            answer = Answer{false, QString()};
        }
    }
    if (answer)
        deliver(request, *answer);
}

bool ScriptedNativeHost::answerPending(bool accepted, const QString &enteredText)
{
    Request request;
    {
        QMutexLocker lock(&m_mutex);
        if (m_pending.empty())
            return false;
        request = m_pending.front();
        m_pending.pop_front();
    }
    deliver(request, {accepted, enteredText});
    return true;
}

void ScriptedNativeHost::deliver(const Request &request, const Answer &answer) const
{
    // A message box has no text field, so any scripted text is dropped for it.
    if (request.kind == Request::MessageBox)
        answerMessageBox(request.handle, answer.accepted);
    else
        answerTextInput(request.handle, answer.accepted, answer.enteredText);
}

QList<ScriptedNativeHost::Request> ScriptedNativeHost::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void ScriptedNativeHost::forgetHandle(qint64 handle)
{
    // Drops the handle's waiting dialogs only; m_requests still lists them.
    QMutexLocker lock(&m_mutex);
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [handle](const Request &request) { return request.handle == handle; }),
                    m_pending.end());
}

void ScriptedNativeHost::openUrl(const QString &url)
{
    m_openedUrls.append(url);
}

void ScriptedNativeHost::vibrate()
{
    ++m_vibrations;
    qDebug("ScriptedNativeHost: vibrate");
}

void ScriptedNativeHost::setDisplaySleepEnabled(bool enabled)
{
    m_displaySleepSettings.append(enabled);
}
