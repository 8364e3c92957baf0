// The trading phases as the broker's status returns told them: each exchange's, and the
// products' own where a product's differs from its exchange's (jd, without a night
// session, while DCE trades at night). A return of an exchange speaks for each of its
// products again; the returns that follow it tell the products still apart.
#pragma once

#include <map>
#include <string>

class CTradingPhases {
public:
    void SetExchange(int exchange, int status);
    void SetProduct(int exchange, const std::string& product, int status);
    // Whether orders of the product trade now: its own status, else its exchange's; false
    // before any status of either was heard.
    bool Trades(int exchange, const std::string& product) const;

private:
    struct Own {
        int exchange = 0;
        int status = 0;
    };
    std::map<int, int> m_Exchanges;
    std::map<std::string, Own> m_Products;
};
