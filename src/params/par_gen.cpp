#include "params/par_gen.h"

namespace lantrov::params {

TPar_Gen Key_Missing_Par_Gen()
{
    TPar_Gen missing;
    missing.MODBUS_SLAVE_READ_INPUT_REGISTER = true;
    return missing;
}

}  // namespace lantrov::params
