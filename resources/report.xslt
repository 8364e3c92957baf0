<?xml version="1.0" encoding="UTF-8"?>
<!-- Turns Report_User.xml into the report page for a browser that applies style sheets:
     summary, equity curve (SVG from the AccountHis points), closed lots, open lots and
     the trade statistics per instrument. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/Report">
    <html><head><title>交易及账户报告</title>
      <style>body{font-family:sans-serif;font-size:13px;margin:16px} table{border-collapse:collapse;margin-bottom:12px}
        td,th{border:1px solid #999;padding:2px 6px} td.n{text-align:right} h3{margin:14px 0 4px}</style></head>
    <body>
      <h2>交易及账户报告</h2>
      <p>投资者：<xsl:value-of select="Summary/Investor/@id"/>　<xsl:value-of select="Summary/Investor/@name"/>
        　报告期：<xsl:value-of select="Summary/Reportperiod"/></p>
      <xsl:apply-templates select="Account"/>
      <xsl:apply-templates select="ClosedPositions"/>
      <xsl:apply-templates select="ActivePositions"/>
      <xsl:apply-templates select="TradeStat"/>
    </body></html>
  </xsl:template>

  <xsl:template match="Account">
    <h3>账户概要</h3>
    <table>
      <tr><th>期初权益</th><td class="n"><xsl:value-of select="StartBalance"/></td></tr>
      <tr><th>手续费</th><td class="n"><xsl:value-of select="Commission"/></td></tr>
      <tr><th>出入金</th><td class="n"><xsl:value-of select="CashInOut"/></td></tr>
      <tr><th>总盈亏</th><td class="n"><xsl:value-of select="TotalProfit"/></td></tr>
      <tr><th>其他</th><td class="n"><xsl:value-of select="Others"/></td></tr>
      <tr><th>期末权益</th><td class="n"><xsl:value-of select="EndBalance"/></td></tr>
      <tr><th>占用保证金</th><td class="n"><xsl:value-of select="UseMargin"/></td></tr>
      <tr><th>冻结资金</th><td class="n"><xsl:value-of select="Frozen"/></td></tr>
      <tr><th>可用资金</th><td class="n"><xsl:value-of select="Available"/></td></tr>
    </table>
    <h3>权益曲线 <xsl:value-of select="AccountHis/@minx"/>-<xsl:value-of select="AccountHis/@maxx"/></h3>
    <svg xmlns="http://www.w3.org/2000/svg" width="480" height="400" viewBox="0 0 120 100">
      <rect x="10" y="10" width="100" height="80" fill="none" stroke="#999" stroke-width="0.3"/>
      <polyline fill="none" stroke="#c00" stroke-width="0.6" points="{AccountHis}"/>
      <text x="1" y="12" font-size="3"><xsl:value-of select="AccountHis/@maxy"/></text>
      <text x="1" y="90" font-size="3"><xsl:value-of select="AccountHis/@miny"/></text>
    </svg>
  </xsl:template>

  <xsl:template name="positionHeader">
    <tr><th>交易所</th><th>合约</th><th>手数</th><th>开仓时间</th><th>平仓时间</th>
      <th>买开价</th><th>卖开价</th><th>买平价</th><th>卖平价</th><th>盈亏</th></tr>
  </xsl:template>

  <xsl:template match="ClosedPositions">
    <h3>平仓记录（平仓盈亏 <xsl:value-of select="CloseProfit"/>）</h3>
    <table><xsl:call-template name="positionHeader"/>
      <xsl:for-each select="Position">
        <tr><td><xsl:value-of select="Exchange"/></td><td><xsl:value-of select="InstrumentID"/></td>
          <td class="n"><xsl:value-of select="Volume"/></td><td><xsl:value-of select="OpenDateTime"/></td>
          <td><xsl:value-of select="CloseDateTime"/></td><td class="n"><xsl:value-of select="OpenBuyPrice"/></td>
          <td class="n"><xsl:value-of select="OpenSellPrice"/></td><td class="n"><xsl:value-of select="CloseBuyPrice"/></td>
          <td class="n"><xsl:value-of select="CloseSellPrice"/></td><td class="n"><xsl:value-of select="CloseProfit"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="ActivePositions">
    <h3>期末持仓（浮动盈亏 <xsl:value-of select="FloatProfit"/>，占用保证金 <xsl:value-of select="UseMargin"/>）</h3>
    <table><xsl:call-template name="positionHeader"/>
      <xsl:for-each select="Position">
        <tr><td><xsl:value-of select="Exchange"/></td><td><xsl:value-of select="InstrumentID"/></td>
          <td class="n"><xsl:value-of select="Volume"/></td><td><xsl:value-of select="OpenDateTime"/></td>
          <td><xsl:value-of select="CloseDateTime"/></td><td class="n"><xsl:value-of select="OpenBuyPrice"/></td>
          <td class="n"><xsl:value-of select="OpenSellPrice"/></td><td class="n"><xsl:value-of select="CloseBuyPrice"/></td>
          <td class="n"><xsl:value-of select="CloseSellPrice"/></td><td class="n"><xsl:value-of select="FloatProfit"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template name="figures">
    <td class="n"><xsl:value-of select="TradeCount"/></td><td class="n"><xsl:value-of select="Volume"/></td>
    <td class="n"><xsl:value-of select="NetProfit"/></td><td class="n"><xsl:value-of select="AvgProfitPerTrade"/></td>
    <td class="n"><xsl:value-of select="AvgProfitPerHand"/></td>
  </xsl:template>

  <xsl:template match="TradeStat">
    <h3>交易统计</h3>
    <table>
      <tr><th></th><th>交易次数</th><th>手数</th><th>净盈亏</th><th>每笔平均</th><th>每手平均</th></tr>
      <tr><th>合计</th><xsl:call-template name="figures"/></tr>
      <xsl:for-each select="Stat">
        <tr><th><xsl:value-of select="@name"/></th><xsl:call-template name="figures"/></tr>
        <xsl:for-each select="Stat">
          <tr><th>　<xsl:value-of select="@name"/></th><xsl:call-template name="figures"/></tr>
          <xsl:for-each select="Stat">
            <tr><th>　　<xsl:value-of select="@name"/></th><xsl:call-template name="figures"/></tr>
          </xsl:for-each>
        </xsl:for-each>
      </xsl:for-each>
    </table>
  </xsl:template>
</xsl:stylesheet>
