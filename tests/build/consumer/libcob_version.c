/* The version of the libcob this program was linked with and runs on. */
#include <stdio.h>
#include <libcob.h>

int main(void)
{
	puts(libcob_version());
	return 0;
}
