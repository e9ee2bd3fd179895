/*
 * Hands the process's arguments to runApplication and returns its status.
 */
#include "app/app_main.h"

int main(int argc, char **argv)
{
    return vexlo::runApplication(argc, argv);
}
