// driver library
