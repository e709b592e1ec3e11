#include "lang/fill_numbers.h"

namespace lantrov::lang {

std::string Fill_Numbers(std::string_view format, std::initializer_list<int> values)
{
    std::string filled;
    filled.reserve(format.size());
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (next != values.end() && format.compare(i, 2, "%d") == 0) {
            filled += std::to_string(*next++);
            ++i;
        } else {
            filled += format[i];
        }
    }
    return filled;
}

}  // namespace lantrov::lang
