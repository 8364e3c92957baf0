// DCE day trades (日内交易) charged on both legs: days of trades on one long position of
// coking coal (jm, 60 t a lot) or coke (j, 100 t a lot), with lots held from the day
// before, and the fee each trade ends the day with. The broker's account and the
// terminal's core are both held to these figures.
//
// The rates are DCE's for the May contracts of jm and j alike: 1‱ of the amount to open
// and to close, 1.4‱ for a day trade. At 1600 a jm lot is charged 9.60 at the open or
// close rate and 13.44 at the day-trade rate, so each fee below reads as lots × those
// figures. The
// closes count against the day's opens in time order (先开先平); an open counted by a
// later close is charged at the day-trade rate too, one never counted at the open rate.
// The three days of jm at 1600 are the worked cases a broker publishes for the rule
// (开5平3开2平6: 14 day-trade lots, 2 not; 平5开3平2开6: 4 and 12; 平5开3开2平6: 10 and 6).
#pragma once

#include <vector>

namespace VxTest {

struct DayTradeStep {
    bool open;      // buy to open, else sell to close
    int volume;
    double price;
    double fee;     // the trade's fee at the end of the day
};

struct DayTradeCase {
    const char* name;
    const char* instrument;
    int multiple;
    double openRate, closeRate, dayTradeRate;  // by money
    int held;  // long lots held from the day before
    std::vector<DayTradeStep> steps;
    double total;
};

inline const std::vector<DayTradeCase>& DayTradeCases() {
    static const std::vector<DayTradeCase> cases = {
        // One lot bought at 1604 and sold at 1604.5: 1604 × 60 × 0.00014 = 13.4736 and
        // 13.4778 (at the open rate the buy cost 9.62 and the day 23.10).
        {"jmRoundTrip", "jm2405", 60, 0.0001, 0.0001, 0.00014, 0, {{true, 1, 1604, 13.47}, {false, 1, 1604.5, 13.48}}, 26.95},
        // A lot held from before is closed first, yet the close counts against the lot
        // bought that day: 2204.5 × 100 × 0.00014 = 30.863, 2204 × ... = 30.856 (at the
        // open and close rates 22.05 and 22.04, 44.09).
        {"jCloseTakesTheOlderLot", "j2405", 100, 0.0001, 0.0001, 0.00014, 1,
         {{true, 1, 2204.5, 30.86}, {false, 1, 2204, 30.86}}, 61.72},
        {"jmOpen5Close3Open2Close6", "jm2405", 60, 0.0001, 0.0001, 0.00014, 2,
         {{true, 5, 1600, 67.20}, {false, 3, 1600, 40.32}, {true, 2, 1600, 26.88}, {false, 6, 1600, 72.96}},
         207.36},
        {"jmClose5Open3Close2Open6", "jm2405", 60, 0.0001, 0.0001, 0.00014, 5,
         {{false, 5, 1600, 48.00}, {true, 3, 1600, 36.48}, {false, 2, 1600, 26.88}, {true, 6, 1600, 57.60}},
         168.96},
        {"jmClose5Open3Open2Close6", "jm2405", 60, 0.0001, 0.0001, 0.00014, 6,
         {{false, 5, 1600, 48.00}, {true, 3, 1600, 40.32}, {true, 2, 1600, 26.88}, {false, 6, 1600, 76.80}},
         192.00},
    };
    return cases;
}

}  // namespace VxTest
