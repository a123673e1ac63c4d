#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace morlix {

// The quote server in use: its position in the quote server list and its address. Quote polls move on
// to the next server when one fails while the user-interface thread reads the choice, so each call is
// one step under one lock: no reader sees the position of one server with the address of another, and
// two polls failing at once move the choice on twice, never skip a server's address.
class QuoteServerChoice final
{
public:
    struct Choice
    {
        // 0 and an empty address while there is no server.
        int index = 0;
        QString url;

        friend bool operator==(const Choice&, const Choice&) = default;
    };

    QuoteServerChoice() = default;
    Q_DISABLE_COPY_MOVE(QuoteServerChoice)

    // Takes the server addresses in list order and chooses the one at `index` (the first when `index`
    // is outside the list).
    void reset(QStringList urls, int index);
    [[nodiscard]] Choice current() const;
    // Moves to the next server (after the last one, the first) and returns the new choice.
    Choice advance();
    // Moves to the next server only while `failed` is still the choice, and returns the choice then in
    // force. A poll that failed on a server the choice has already left (it was cancelled late, say)
    // thus never moves the choice away from a server that other polls reached since.
    Choice advanceFrom(const Choice& failed);

    // The quote servers' market trades around the clock (config.ini [HQ] AlwaysOpen=1, which a
    // contest server started with --always-open serves): quotes are then polled as in trading hours
    // at every hour. Kept across reset.
    void setMarketAlwaysOpen(bool alwaysOpen);
    [[nodiscard]] bool marketAlwaysOpen() const;

private:
    Choice choiceLocked() const;

    mutable std::mutex m_mutex;
    QStringList m_urls;
    int m_index = 0;
    bool m_marketAlwaysOpen = false;
};

} // namespace morlix
