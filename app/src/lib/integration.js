(function () {
  // placeholder until the integration script lands; parent domain: @ZELT_PARENT_DOMAIN@
})();
