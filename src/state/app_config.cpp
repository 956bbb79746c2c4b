/*
 * Supplies the starting currency, region and quick-trade presets that the member initializers of
 * AppConfig call when a settings object is created.
 */
#include "state/app_config.hpp"

namespace quindarex {

std::string default_currency() { return "usd"; }
std::string default_astralane_region() { return "default"; }
std::vector<double> default_quick_buy_sol() { return {0.1, 0.25, 0.5, 1.0}; }
std::vector<double> default_quick_buy_usd1() { return {5.0, 10.0, 25.0, 50.0}; }
std::vector<std::uint32_t> default_quick_sell_pcts() { return {25, 50, 75}; }

}  // namespace quindarex
