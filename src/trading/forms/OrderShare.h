#pragma once

namespace morlix {

class QuoteServerChoice;
class SessionState;
class TStockSearch;
struct ProgramOptions;

// The parts of the shared state the order pages read, and the one option they switch off.
struct OrderShare
{
    // The directory the buy page's code box searches.
    TStockSearch& stockDirectory;
    // The profile's permitted kinds of security.
    const SessionState& session;
    // confirmOrders, switched off from the confirmation dialog.
    ProgramOptions& options;
    // The quote server the one-stock lookup polls.
    QuoteServerChoice& quoteServer;
};

} // namespace morlix
